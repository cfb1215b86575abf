#!/bin/bash
# Boots the 32-bit guest once and runs every job in it under 32-bit Wine.
# Usage: run.sh --out DIR [--timeout SECONDS] JOBFILE...
# A job file has lines key=value:
#   name=NAME          (letters, digits, _ . -)
#   folder=DIR         copied whole into the guest, sub-folders kept
#   program=PATH       the .exe, relative to folder (or absolute inside it)
#   arg=VALUE          one per argument, in order (optional)
#   timeout=SECONDS    for this program in the guest (default 300)
#   shards=N           a GoogleTest program: split into up to N parts run side by
#                      side (GTEST_TOTAL_SHARDS), its result theirs together (default 1)
# Results: DIR/NAME/output, DIR/NAME/exitcode, DIR/NAME/seconds; DIR/console.log;
# DIR/NAME/retries names each start repeated, also added to the file VELMARO_RETRIES names.
# The image comes from the machine-wide cache (cache.sh), built there if need be.
# The guest gets GUEST32_CPUS emulated CPUs (default: this machine's, up to 8)
# and runs the jobs in three lanes per four of them (GUEST32_LANES overrides), longest first.
# A boot that has not started the session within GUEST32_BOOT_TIMEOUT s (300) is tried once more.
# Exit: 0 the session ran (programs' own codes are in the results),
#       77 Debian's mirror unreachable (no image), 1 anything else.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/cache.sh"

out= limit=900
while [ $# -gt 0 ]; do
    case $1 in
        --out) out=$2; shift 2 ;;
        --timeout) limit=$2; shift 2 ;;
        --) shift; break ;;
        -*) die "unknown option $1" ;;
        *) break ;;
    esac
done
[ -n "$out" ] || die "usage: run.sh --out DIR [--timeout SECONDS] JOBFILE..."
[ $# -gt 0 ] || die "no job files given"

mkdir -p "$out"
out=$(cd "$out" && pwd)
find "$out" -mindepth 1 -maxdepth 1 -exec rm -rf {} +

# Without an image nothing can run; a mirror outage is a skip, with its reason kept.
# The image stays locked shared until this script and its qemu are gone.
echo "failed: no guest image (see $out/image.log)" >"$out/status"
code=0
guest32_use_image "$out/image.log" || code=$?
if [ "$code" -eq "$SKIP" ]; then
    grep '^guest32: skipped:' "$out/image.log" | tail -n1 >"$out/status"
    exit "$SKIP"
fi
[ "$code" -eq 0 ] || exit 1
image=$GUEST32_IMAGE

share="$out/share"
rm -rf "$share"
mkdir -p "$share/jobs" "$share/results"
# What the guest runs from the share: its session, and wine-run with its
# prefix maker (the host's own scripts, so that one rule starts programs).
install -m 755 "$here/session.sh" "$here/prefix.sh" "$here/shards.sh" \
    "$here/../wine-run" "$here/../wine-prefix" "$share/"

for jobfile in "$@"; do
    [ -f "$jobfile" ] || die "job file $jobfile not found"
    name= folder= program= jtimeout=300 shards=1 args=()
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
            name=*) name=${line#name=} ;;
            folder=*) folder=${line#folder=} ;;
            program=*) program=${line#program=} ;;
            arg=*) args+=("${line#arg=}") ;;
            timeout=*) jtimeout=${line#timeout=} ;;
            shards=*) shards=${line#shards=} ;;
            ''|'#'*) ;;
            *) die "$jobfile: unknown line '$line'" ;;
        esac
    done <"$jobfile"
    [[ $name =~ ^[A-Za-z0-9_.-]+$ ]] || die "$jobfile: bad or missing name '$name'"
    [[ $shards =~ ^[1-9][0-9]*$ ]] || die "$jobfile: bad shards '$shards'"
    [ -d "$folder" ] || die "$jobfile: folder '$folder' not found"
    folder=$(cd "$folder" && pwd)
    program=${program#"$folder"/}
    [ -f "$folder/$program" ] || die "$jobfile: program '$folder/$program' not found"
    [ ! -e "$share/jobs/$name" ] || die "two jobs named $name"
    mkdir -p "$share/jobs/$name"
    cp -rL "$folder" "$share/jobs/$name/files"
    echo "$program" >"$share/jobs/$name/program"
    echo "$jtimeout" >"$share/jobs/$name/timeout"
    echo "$shards" >"$share/jobs/$name/shards"
    [ ${#args[@]} -eq 0 ] || printf '%s\n' "${args[@]}" >"$share/jobs/$name/args"
done

# One emulated CPU per host core this process may use (taskset counts), up to
# eight: QEMU runs each on a thread of its own (multi-threaded TCG). Three
# lanes per four CPUs: a lane's test spends much of its time waiting (for a
# simulated station, a window), yet a test, its Wine server and its X server
# each want a CPU at times, and a test's own bounded waits hold only with room
# to spare (six lanes on six CPUs made fmctl's surveys overrun them; six on
# eight, beside the x64 suite on eight cores, held and took 430 s where four
# took 470 to 510). Two CPUs, one lane: as before, faster.
host_cpus=$(nproc)
export GUEST32_CPUS=${GUEST32_CPUS:-$((host_cpus < 8 ? host_cpus : 8))}
[[ $GUEST32_CPUS =~ ^[1-9][0-9]*$ ]] || die "GUEST32_CPUS must be a number of CPUs, not '$GUEST32_CPUS'"
default_lanes=$((GUEST32_CPUS * 3 / 4))
lanes=${GUEST32_LANES:-$((default_lanes > 0 ? default_lanes : 1))}
[[ $lanes =~ ^[1-9][0-9]*$ ]] || die "GUEST32_LANES must be a number of lanes, not '$lanes'"
echo "$lanes" >"$share/lanes"

# The guest's kernel can hang while it boots (seen once in some twenty sessions
# on eight CPUs: one CPU spinning in the kernel's crypto self-tests, under
# multi-threaded TCG) and would then hold the session's whole limit. A boot
# that has not started the session within boot_limit s (it takes 10 to 60) is
# cut off and the guest booted once more, within what is left of the limit.
boot_limit=${GUEST32_BOOT_TIMEOUT:-300}
[[ $boot_limit =~ ^[1-9][0-9]*$ ]] || die "GUEST32_BOOT_TIMEOUT must be a number of seconds, not '$boot_limit'"
boot_session() {  # CONSOLE LIMIT: qemu's exit code, 125 if the session did not start in time
    local console=$1 session_limit=$2 qpid waited=0 code=0
    boot_guest "$image" "$share" "$console" "$session_limit" on &
    qpid=$!
    while [ ! -f "$share/started" ] && kill -0 "$qpid" 2>/dev/null; do
        if [ "$waited" -ge "$boot_limit" ]; then
            pkill -TERM -P "$qpid" || true  # timeout hands it on to qemu
            wait "$qpid" || true
            return 125
        fi
        sleep 1
        waited=$((waited + 1))
    done
    wait "$qpid" || code=$?
    return "$code"
}

say "booting the guest on $GUEST32_CPUS CPUs, $lanes lanes (session limit ${limit} s; console: $out/console.log)"
echo "running" >"$out/status"
start=$SECONDS
qcode=0
boot_session "$out/console.log" "$limit" || qcode=$?
if [ "$qcode" -eq 125 ]; then
    mv "$out/console.log" "$out/console-first-boot.log"
    say "the guest did not start its session within $boot_limit s (its console: $out/console-first-boot.log); booting it once more"
    left=$((limit - (SECONDS - start)))
    if [ "$left" -gt 0 ]; then
        qcode=0
        boot_session "$out/console.log" "$left" || qcode=$?
    fi
fi
elapsed=$((SECONDS - start))

fail() {
    echo "failed: $*" >"$out/status"
    say "error: $*"
    say "last lines of the guest console:"
    tail -n 25 "$out/console.log" | sed 's/^/    /' >&2
    exit 1
}
timed_out=; [ "$qcode" -eq 124 ] || [ "$qcode" -eq 137 ] && timed_out=1
if [ ! -f "$share/started" ]; then
    [ "$qcode" -eq 125 ] && fail "guest did not start its session within $boot_limit s, twice"
    [ -n "$timed_out" ] && fail "guest did not boot within $limit s"
    fail "guest did not boot (qemu exit $qcode after $elapsed s)"
elif [ -n "$timed_out" ]; then
    fail "guest session timed out after $limit s"
elif [ -f "$share/failed" ]; then
    fail "in the guest: $(cat "$share/failed")"
elif [ ! -f "$share/finished" ]; then
    fail "guest stopped before running every program (qemu exit $qcode after $elapsed s)"
fi

# A program started again in the guest (Wine did not start it) is counted
# with the host's: each line of a job's retries, named by the job, goes to
# the file VELMARO_RETRIES names.
for job in "$share"/jobs/*/; do
    name=$(basename "$job")
    cp -r "$share/results/$name" "$out/$name"
    retried=
    if [ -s "$out/$name/retries" ]; then
        retried="; starts repeated: $(wc -l <"$out/$name/retries") ($out/$name/retries)"
        [ -z "${VELMARO_RETRIES:-}" ] || sed "s/^/$name: /" "$out/$name/retries" >>"$VELMARO_RETRIES"
    fi
    say "$name: exit code $(cat "$out/$name/exitcode") in $(cat "$out/$name/seconds") s$retried"
done
rm -rf "$share"
echo "ok: session ran in $elapsed s" >"$out/status"
say "guest session done in $elapsed s"
