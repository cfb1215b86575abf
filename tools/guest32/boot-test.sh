#!/bin/bash
# run.sh's boot against a stand-in qemu: a guest that boots, one whose first
# boot hangs before its session starts (booted once more, within what is left
# of the session's bound), one that hangs on both boots (the run fails, saying
# so), one whose qemu dies at once, and the boot bound's default, counted on a
# clock of the test's own. The image is a stand-in's too (cache.sh's own
# test's recipe), in a scratch cache. No guest, seconds.
# Usage: boot-test.sh        Exit: 0 when every case holds.
# KEEP_SCRATCH=1 keeps the scratch folder (/tmp/guest32-boot-test.*) to look into.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d /tmp/guest32-boot-test.XXXXXX) || exit 1
trap '[ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
export VELMARO_GUEST32_CACHE=$scratch/cache
export GUEST32_BOOT_TIMEOUT=2
export STANDIN_BOOTS=$scratch/boots STANDIN_TIMEOUTS=$scratch/timeouts STANDIN_TICKS=$scratch/ticks \
    STANDIN_HANGING=$scratch/hanging
REAL_SLEEP=$(command -v sleep) && REAL_TIMEOUT=$(command -v timeout) || exit 1
export REAL_SLEEP REAL_TIMEOUT

failures=0
case_name=
start_case() { case_name=$1; echo "-- $1"; }
check() {
    local what=$1; shift
    if "$@"; then echo "   ok: $what"; else echo "   FAILED: $what (in: $case_name)"; failures=$((failures + 1)); fi
}
is() { [ "$1" = "$2" ] || { echo "   (got '$1', expected '$2')"; return 1; }; }
said() { grep -q -- "$2" "$1"; }
no_standin_left() { ! pgrep -f "$scratch/bin/qemu-system-i386" >/dev/null; }

# The image: any files will do, since only the stand-in qemu boots it.
cat >"$scratch/builder" <<'EOF' || exit 1
#!/bin/bash
truncate -s 1M "$1/root.img" && echo kernel >"$1/vmlinuz" && echo initrd >"$1/initrd.img"
EOF
export VELMARO_GUEST32_BUILDER=$scratch/builder

# qemu: each boot is counted in STANDIN_BOOTS; the first STANDIN_HANGS boots
# hang before the session starts, a later one does what session.sh does, with
# the scripts it runs from the share, and names a repeated start. With
# STANDIN_DIES qemu exits with that code at once, no session started.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/qemu-system-i386" <<'EOF' || exit 1
#!/bin/bash
share= console=
for arg in "$@"; do
    case $arg in
        file:*) console=${arg#file:} ;;
        local,path=*) share=${arg#local,path=}; share=${share%%,*} ;;
    esac
done
echo boot >>"$STANDIN_BOOTS"
echo "stand-in kernel booting" >"$console"
[ -z "${STANDIN_DIES:-}" ] || exit "$STANDIN_DIES"
if [ "$(wc -l <"$STANDIN_BOOTS")" -le "${STANDIN_HANGS:-0}" ]; then
    echo "stand-in kernel hangs" >>"$console"
    echo $$ >"$STANDIN_HANGING"
    for _ in $(seq 600); do "$REAL_SLEEP" 1; done
    exit 0
fi
echo started >"$share/started"
for script in session.sh prefix.sh shards.sh wine-run wine-prefix; do
    [ -x "$share/$script" ] || { echo "stand-in session: no $script on the share" >>"$console"; exit 1; }
done
for job in "$share"/jobs/*/; do
    name=$(basename "$job")
    mkdir -p "$share/results/$name"
    echo "ran $name" >"$share/results/$name/output"
    echo 0 >"$share/results/$name/exitcode"
    echo 1 >"$share/results/$name/seconds"
    echo "wine did not start $name.exe (status 1, nothing printed)" >"$share/results/$name/retries"
done
echo done >"$share/finished"
EOF
# timeout: the bound each qemu was given, in STANDIN_TIMEOUTS.
cat >"$scratch/bin/timeout" <<'EOF' || exit 1
#!/bin/bash
[ "$1" = -k ] && [ "$4" = qemu-system-i386 ] && echo "$3" >>"$STANDIN_TIMEOUTS"
exec "$REAL_TIMEOUT" "$@"
EOF
chmod +x "$scratch/bin/qemu-system-i386" "$scratch/bin/timeout" "$scratch/builder" || exit 1
# sleep, for the default's case: a clock of the test's own, each "second" a
# line in STANDIN_TICKS, so that 300 s pass in moments. A second passes only
# while a stand-in qemu hangs (within 10 s), so that the clock cannot run
# ahead of a qemu still starting. A function exported to run.sh: no process
# is started per second.
counted_sleep() {
    local pid= i
    for ((i = 0; i < 1000; i++)); do
        read -r pid <"$STANDIN_HANGING" 2>/dev/null && kill -0 "$pid" 2>/dev/null && break
        "$REAL_SLEEP" 0.01
    done
    echo "$*" >>"$STANDIN_TICKS"
}
export PATH=$scratch/bin:$PATH
# The stand-in's repeated starts are not the run's: only the case that
# names a file of its own gets them.
unset VELMARO_RETRIES

mkdir -p "$scratch/program" && echo stand-in >"$scratch/program/probe.exe" || exit 1
printf 'name=probe\nfolder=%s\nprogram=probe.exe\n' "$scratch/program" >"$scratch/probe.job" || exit 1

session() {  # NAME HANGS: runs run.sh into scratch/NAME, its stderr in scratch/NAME.err
    : >"$STANDIN_BOOTS"
    : >"$STANDIN_TIMEOUTS"
    : >"$STANDIN_TICKS"
    rm -f "$STANDIN_HANGING"
    STANDIN_HANGS=$2 bash "$here/run.sh" --out "$scratch/$1" --timeout 60 "$scratch/probe.job" 2>"$scratch/$1.err"
}
boots() { wc -l <"$STANDIN_BOOTS"; }
bounds() { tr '\n' ' ' <"$STANDIN_TIMEOUTS"; }
ticks() { wc -l <"$STANDIN_TICKS"; }

start_case "a guest that boots runs the session once"
echo "an earlier retry of this run" >"$scratch/retries"
VELMARO_RETRIES=$scratch/retries session booted 0; check "exit 0" is $? 0
check "one boot" is "$(boots)" 1
check "the job's result" is "$(cat "$scratch/booted/probe/output" 2>/dev/null)" "ran probe"
check "no first boot's console" test ! -e "$scratch/booted/console-first-boot.log"
check "the guest's repeated start added to VELMARO_RETRIES, named by its job" is "$(cat "$scratch/retries")" \
    "an earlier retry of this run
probe: wine did not start probe.exe (status 1, nothing printed)"
check "and said" said "$scratch/booted.err" "probe: exit code 0 in 1 s; starts repeated: 1"

start_case "a first boot that never starts the session is cut off and the guest booted once more"
SECONDS=0
session second 1; check "exit 0" is $? 0
check "two boots" is "$(boots)" 2
check "within the bound and the second boot, not the hang's 600 s" test "$SECONDS" -lt 30
check "says so" said "$scratch/second.err" \
    "the guest did not start its session within 2 s (its console: $scratch/second/console-first-boot.log); booting it once more"
check "the first boot's console kept" said "$scratch/second/console-first-boot.log" "stand-in kernel hangs"
check "the second boot's console" is "$(cat "$scratch/second/console.log")" "stand-in kernel booting"
check "the job's result" is "$(cat "$scratch/second/probe/output" 2>/dev/null)" "ran probe"
check "the hung qemu is gone" no_standin_left
check "the second boot bounded by what is left of the session's 60 s" \
    bash -c '[[ $1 =~ ^"60 "([0-9]+)" "$ ]] && [ "${BASH_REMATCH[1]}" -le 58 ] ||
        { echo "   (the bounds qemu was given: $1)"; exit 1; }' - "$(bounds)"

start_case "a guest that hangs on both boots fails the run"
session twice 2; check "exit 1" is $? 1
check "two boots, no third" is "$(boots)" 2
check "the status says why" is "$(cat "$scratch/twice/status")" \
    "failed: guest did not start its session within 2 s, twice"
check "no result" test ! -e "$scratch/twice/probe"
check "no qemu left" no_standin_left

start_case "a qemu that dies before the session starts fails the run at once, without a second boot"
SECONDS=0
GUEST32_BOOT_TIMEOUT=30 STANDIN_DIES=3 session died 0; check "exit 1" is $? 1
check "one boot" is "$(boots)" 1
check "the status says why" bash -c \
    '[[ $(cat "$1") =~ ^"failed: guest did not boot (qemu exit 3 after "[0-9]+" s)"$ ]] || { cat "$1"; exit 1; }' - \
    "$scratch/died/status"
check "not waited for until the boot's bound" test "$SECONDS" -lt 25

start_case "the boot's bound is 300 s unless set"
(unset GUEST32_BOOT_TIMEOUT; sleep() { counted_sleep "$@"; }; export -f sleep counted_sleep; session default 2)
check "exit 1" is $? 1
check "two boots" is "$(boots)" 2
check "each cut off after 300 seconds of waiting" is "$(ticks)" 600
check "the status says so" is "$(cat "$scratch/default/status")" \
    "failed: guest did not start its session within 300 s, twice"
check "no qemu left" no_standin_left

echo
if [ "$failures" -eq 0 ]; then echo "every case holds"; else echo "$failures checks FAILED"; fi
[ "$failures" -eq 0 ]
