#!/bin/bash
# Runs inside the guest as PID 1 (exec'd by /sbin/guest32-init from the share).
# For each share/jobs/NAME: copy its files to a tmpfs, run its program under
# 32-bit Wine in Xvfb with a fresh prefix, write share/results/NAME/{output,exitcode}.
share=/mnt/share
exec >/dev/console 2>&1
log() { echo "guest32-session: $*"; }

mount -t tmpfs -o size=1536m tmpfs /tmp
mount -t tmpfs tmpfs /run
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
hostname guest32
echo started >"$share/started"

export HOME=/tmp/home PATH=/usr/sbin:/usr/bin:/sbin:/bin
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=/tmp/prefix
mkdir -p "$HOME"
xvfb=(xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp")

# One pristine prefix per session, copied afresh for every program.
t0=$(date +%s)
log "creating the Wine prefix"
timeout 240 "${xvfb[@]}" wineboot -i >/tmp/wineboot.log 2>&1
# Without a window manager, managed windows make Wine wait for the WM on every
# hide. A crash ends the program at once instead of starting winedbg.
cat >/tmp/guest32.reg <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
REG
timeout 60 wine regedit /S 'Z:\tmp\guest32.reg' >>/tmp/wineboot.log 2>&1
timeout 60 wineserver -w
if [ -f "$WINEPREFIX/system.reg" ]; then
    mv "$WINEPREFIX" /tmp/prefix-template
    log "prefix ready in $(( $(date +%s) - t0 )) s"
else
    log "creating the Wine prefix failed:"; cat /tmp/wineboot.log
    echo "creating the Wine prefix failed" >"$share/failed"
fi

for job in "$share"/jobs/*/; do
    [ -d /tmp/prefix-template ] || break
    name=$(basename "$job")
    out="$share/results/$name"
    mkdir -p "$out"
    program=$(cat "$job/program")
    limit=$(cat "$job/timeout" 2>/dev/null || echo 600)
    args=()
    [ -f "$job/args" ] && mapfile -t args <"$job/args"
    # Wine maps PE images from their file; 9p does not map them faithfully.
    rm -rf /tmp/run "$WINEPREFIX"
    cp -a "$job/files" /tmp/run
    cp -a /tmp/prefix-template "$WINEPREFIX"
    log "running $name: $program ${args[*]}"
    t1=$(date +%s)
    (cd "/tmp/run/$(dirname "$program")" &&
        timeout -k 10 "$limit" "${xvfb[@]}" wine "./$(basename "$program")" "${args[@]}") >"$out/output" 2>&1 </dev/null
    code=$?
    timeout 30 wineserver -k 2>/dev/null
    echo $(( $(date +%s) - t1 )) >"$out/seconds"
    echo "$code" >"$out/exitcode"
    log "$name exited $code after $(cat "$out/seconds") s"
done

echo done >"$share/finished"
sync
umount "$share" 2>/dev/null  # busy: this script runs from it; sync made the results safe
echo o >/proc/sysrq-trigger
sleep 30
