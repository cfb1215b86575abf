#!/bin/bash
# Runs inside the guest as PID 1 (exec'd by /sbin/guest32-init from the share).
# For each share/jobs/NAME: copy its files to a tmpfs, run its program under
# 32-bit Wine in Xvfb with a fresh prefix, write share/results/NAME/{output,exitcode}.
# The jobs run in share/lanes parallel lanes, each with its own prefix and display.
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
xvfb_screen="-screen 0 2560x1600x24 -nolisten tcp"
xvfb=(xvfb-run -a -s "$xvfb_screen")
. "$share/prefix.sh"
. "$share/shards.sh"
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
# the kernel offers one, else a copy. Each lane has its own, in its own folder.
modprobe -q overlay
fresh_prefix() {  # LANE_DIR: WINEPREFIX is LANE_DIR/prefix
    rm -rf "$1/overlay"
    mkdir -p "$1/overlay/upper" "$1/overlay/work" "$1/prefix"
    mount -t overlay overlay \
        -o "lowerdir=$template,upperdir=$1/overlay/upper,workdir=$1/overlay/work" \
        "$1/prefix" 2>/dev/null || cp -a "$template/." "$1/prefix"
    # Made already: wine-run's wine-prefix then leaves it as it is.
    touch "$1/prefix/.velmaro-ready"
}
drop_prefix() {  # LANE_DIR
    WINEPREFIX="$1/prefix" timeout 30 wineserver -k 2>/dev/null
    umount "$1/prefix" 2>/dev/null
    rm -rf "$1/prefix" "$1/overlay" "$1/run"
}

# The lanes (share/lanes, one per emulated CPU) run the tasks side by side, the
# longest first: a job's timeout stands for its length. A job with
# share/jobs/NAME/shards > 1 is a GoogleTest program split into that many tasks (gtest's
# own GTEST_TOTAL_SHARDS), at most one per lane; its shards' results are put
# together into the job's own once every lane has ended.
lanes=$(cat "$share/lanes" 2>/dev/null || echo 1)
[[ $lanes =~ ^[1-9][0-9]*$ ]] || lanes=1
tasks=/tmp/tasks
: >"$tasks"
for job in "$share"/jobs/*/; do
    [ -d "$job" ] || continue
    name=$(basename "$job")
    limit=$(cat "$job/timeout" 2>/dev/null || echo 600)
    shards=$(cat "$job/shards" 2>/dev/null || echo 1)
    [[ $shards =~ ^[1-9][0-9]*$ ]] || shards=1
    [ "$shards" -le "$lanes" ] || shards=$lanes
    echo "$shards" >"/tmp/shards-$name"
    for ((i = 0; i < shards; i++)); do
        echo "$limit $name $i $shards" >>"$tasks"
    done
done
sort -k1,1nr -k2,2 -k3,3n -o "$tasks" "$tasks"
echo 0 >/tmp/tasks.next
log "$(wc -l <"$tasks") tasks in $lanes lanes"

next_task() {  # prints the next task's line, nothing when none is left
    (
        flock 8
        n=$(cat /tmp/tasks.next)
        echo $((n + 1)) >/tmp/tasks.next
        sed -n "$((n + 1))p" "$tasks"
    ) 8>/tmp/tasks.lock
}

run_task() {  # LANE LIMIT NAME SHARD SHARDS
    local lane=$1 limit=$2 name=$3 shard=$4 shards=$5
    local job="$share/jobs/$name" dir="/tmp/lane$lane" out="$share/results/$name" program args=()
    [ "$shards" -gt 1 ] && out="$out/shard$shard"
    mkdir -p "$out"
    program=$(cat "$job/program")
    [ -f "$job/args" ] && mapfile -t args <"$job/args"
    # Wine maps PE images from their file; 9p does not map them faithfully.
    # Read over 9p (slow: one qemu thread serves it) once per job, not per task.
    (
        flock 9
        [ -d "/tmp/files/$name" ] || { mkdir -p /tmp/files && cp -a "$job/files" "/tmp/files/$name"; }
    ) 9>"/tmp/files-$name.lock"
    rm -rf "$dir/run"
    mkdir -p "$dir"
    cp -a "/tmp/files/$name" "$dir/run"
    fresh_prefix "$dir"
    local shard_env=()
    [ "$shards" -gt 1 ] && shard_env=(GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$shard")
    log "lane $lane running $name${shard_env:+ (shard $((shard + 1)) of $shards)}: $program ${args[*]}"
    local t1
    t1=$(date +%s)
    echo "$t1" >"$out/started"
    # Displays of their own: each lane searches from a number ten above the
    # last. Started through wine-run, as on the host: a program Wine did not
    # start is started once more, and the repeated start is named in the
    # lane's retries file (run.sh brings them to the host's).
    rm -f "$dir/retries"
    (cd "$dir/run/$(dirname "$program")" &&
        env WINEPREFIX="$dir/prefix" VELMARO_RETRIES="$dir/retries" "${shard_env[@]}" \
            timeout -k 10 "$limit" xvfb-run -n $((10 * lane + 10)) -a -s "$xvfb_screen" \
            "$share/wine-run" "./$(basename "$program")" "${args[@]}") \
        >"$out/output" 2>&1 </dev/null
    local code=$?
    [ ! -s "$dir/retries" ] || mv "$dir/retries" "$out/retries"
    date +%s >"$out/ended"
    echo $(( $(cat "$out/ended") - t1 )) >"$out/seconds"
    drop_prefix "$dir"
    echo "$code" >"$out/exitcode"
    log "lane $lane: $name${shard_env:+ shard $((shard + 1))} exited $code after $(cat "$out/seconds") s" \
        "($(awk '/MemAvailable/ { print int($2 / 1024) }' /proc/meminfo) MiB of memory free," \
        "$(df -m --output=avail /tmp | tail -n1 | tr -d ' ') MiB of /tmp)"
}

lane() {  # LANE: runs tasks until none is left
    local task
    while task=$(next_task) && [ -n "$task" ]; do
        # shellcheck disable=SC2086
        run_task "$1" $task
    done
}

for ((l = 1; l <= lanes; l++)); do
    lane "$l" &
done
wait

# A split job's result: its shards' put together (join_shards).
for marker in /tmp/shards-*; do
    [ -f "$marker" ] || continue
    name=${marker#/tmp/shards-}
    shards=$(cat "$marker")
    rm -f "$marker"
    [ "$shards" -gt 1 ] || continue
    join_shards "$share/results/$name" "$shards"
    log "$name: $shards shards, exit code $(cat "$share/results/$name/exitcode"), $(cat "$share/results/$name/seconds") s"
done

echo done >"$share/finished"
poweroff
