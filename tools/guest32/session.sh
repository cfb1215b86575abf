#!/bin/bash
# Runs inside the guest as PID 1 (exec'd by /sbin/guest32-init from the share).
# For each share/jobs/NAME: copy its files to a tmpfs, run its program under
# 32-bit Wine in Xvfb with a fresh prefix, write share/results/NAME/{output,exitcode}.
# With share/prepare instead: put a new prefix into the image, for later sessions.
share=/mnt/share
exec >/dev/console 2>&1
log() { echo "guest32-session [$(cut -d" " -f1 /proc/uptime) s]: $*"; }
poweroff() {
    sync
    umount "$share" 2>/dev/null  # busy: this script runs from it; sync made the results safe
    echo o >/proc/sysrq-trigger
    sleep 30
}
failed() { log "$*"; echo "$*" >"$share/failed"; poweroff; }

mount -t tmpfs -o size=1536m tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
hostname guest32
echo started >"$share/started"

export HOME=/tmp/home PATH=/usr/sbin:/usr/bin:/sbin:/bin
# No runtime installers; and a crash ends the program at once, as a failure,
# instead of waiting on winedbg.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEPREFIX=/tmp/prefix
# Wine names Unix files in the locale's character set; without a UTF-8 one a
# Windows name outside ASCII cannot be made at all ("file not found").
export LANG=C.UTF-8 LC_ALL=
mkdir -p "$HOME"
# As large as the console's suites need: the console at 192 DPI (tools/ctest-in-wine).
xvfb=(xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp")
. "$share/prefix.sh"
kept=/opt/guest32/prefix

if [ -f "$share/prepare" ]; then
    log "creating the Wine prefix kept in the image"
    make_prefix || failed "creating the Wine prefix failed"
    log "prefix of $(du -sh "$WINEPREFIX" | cut -f1) ready"
    mount -o remount,rw / &&
        mkdir -p "$(dirname "$kept")" && cp -a "$WINEPREFIX" "$kept" && sync &&
        mount -o remount,ro / || failed "cannot store the Wine prefix in the image"
    echo done >"$share/finished"
    poweroff
fi

template=$kept
if [ ! -f "$template/system.reg" ]; then
    log "the image has no Wine prefix: creating one"
    make_prefix || failed "creating the Wine prefix failed"
    mv "$WINEPREFIX" /tmp/prefix-template
    template=/tmp/prefix-template
    log "prefix ready"
fi

# Every program gets the pristine prefix: an overlay over it (no copy) when
# the kernel offers one, else a copy.
modprobe -q overlay
fresh_prefix() {
    rm -rf /tmp/overlay
    mkdir -p /tmp/overlay/upper /tmp/overlay/work "$WINEPREFIX"
    mount -t overlay overlay \
        -o "lowerdir=$template,upperdir=/tmp/overlay/upper,workdir=/tmp/overlay/work" \
        "$WINEPREFIX" 2>/dev/null || cp -a "$template/." "$WINEPREFIX"
}
drop_prefix() {
    timeout 30 wineserver -k 2>/dev/null
    umount "$WINEPREFIX" 2>/dev/null
    rm -rf "$WINEPREFIX" /tmp/overlay
}

for job in "$share"/jobs/*/; do
    [ -d "$job" ] || continue
    name=$(basename "$job")
    out="$share/results/$name"
    mkdir -p "$out"
    program=$(cat "$job/program")
    limit=$(cat "$job/timeout" 2>/dev/null || echo 600)
    args=()
    [ -f "$job/args" ] && mapfile -t args <"$job/args"
    # Wine maps PE images from their file; 9p does not map them faithfully.
    rm -rf /tmp/run
    cp -a "$job/files" /tmp/run
    fresh_prefix
    log "running $name: $program ${args[*]}"
    t1=$(date +%s)
    (cd "/tmp/run/$(dirname "$program")" &&
        timeout -k 10 "$limit" "${xvfb[@]}" wine "./$(basename "$program")" "${args[@]}") \
        >"$out/output" 2>&1 </dev/null
    code=$?
    echo $(( $(date +%s) - t1 )) >"$out/seconds"
    drop_prefix
    echo "$code" >"$out/exitcode"
    log "$name exited $code after $(cat "$out/seconds") s"
done

echo done >"$share/finished"
poweroff
