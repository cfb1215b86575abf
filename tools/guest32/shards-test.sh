#!/bin/bash
# The joining of a split job's shards (shards.sh) over result files made up
# here, as the guest's lanes leave them: the job's code, output, time and
# repeated starts. No guest, under a second.
# Usage: shards-test.sh        Exit: 0 when every case holds.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/shards.sh" || exit 1
scratch=$(mktemp -d /tmp/guest32-shards-test.XXXXXX) || exit 1
trap 'rm -rf "$scratch"' EXIT

failures=0
case_name=
start_case() { case_name=$1; echo "-- $case_name"; }
check() {
    local what=$1; shift
    if "$@"; then echo "   ok: $what"; else echo "   FAILED: $what (in: $case_name)"; failures=$((failures + 1)); fi
}
is() { [ "$1" = "$2" ] || { echo "   (got '$1', expected '$2')"; return 1; }; }

# A job's shards: "CODE STARTED ENDED" each, "-" for a shard that left no
# exit code (its lane was cut off). Its output is one line naming it.
job() {  # NAME SHARD...
    local out="$scratch/$1" i=0 code started ended
    shift
    mkdir -p "$out" || return 1
    for shard in "$@"; do
        read -r code started ended <<<"$shard"
        mkdir -p "$out/shard$i" || return 1
        echo "output of shard $i" >"$out/shard$i/output"
        [ "$code" = - ] || echo "$code" >"$out/shard$i/exitcode"
        echo "$started" >"$out/shard$i/started"
        echo "$ended" >"$out/shard$i/ended"
        echo $((ended - started)) >"$out/shard$i/seconds"
        i=$((i + 1))
    done
}
joined() {  # NAME FILE
    cat "$scratch/$1/$2" 2>/dev/null || echo "(no $2)"
}

# name | each shard's "CODE STARTED ENDED", a comma between | the job's exit code
n=0
while IFS='|' read -r name shards code; do
    start_case "$name"
    n=$((n + 1))
    IFS=, read -r -a each <<<"$shards"
    job "case$n" "${each[@]}" || { echo "   the shards could not be made"; failures=$((failures + 1)); continue; }
    join_shards "$scratch/case$n" "${#each[@]}"
    check "exit code $code" is "$(joined "case$n" exitcode)" "$code"
done <<'CASES'
every shard passed|0 100 160,0 100 150,0 101 170|0
a failing shard, the last passing, fails the job|0 100 160,1 100 150,0 101 170|1
the first shard failing|3 100 160,0 100 150|3
the first failing shard's code, not a later one's|0 100 160,124 100 150,1 101 170|124
a shard that left no exit code fails the job|0 100 160,- 100 150,0 101 170|1
the last shard failing|0 100 160,0 100 150,2 101 170|2
CASES

start_case "the job's output: every shard's in turn, each named"
job output '0 100 150' '1 120 160' || failures=$((failures + 1))
join_shards "$scratch/output" 2
check "both shards' output under their lines" is "$(joined output output)" \
"guest32: shard 1 of 2 (GTEST_SHARD_INDEX=0), exit code 0 after 50 s:
output of shard 0
guest32: shard 2 of 2 (GTEST_SHARD_INDEX=1), exit code 1 after 40 s:
output of shard 1"
check "its time from the first start to the last end" is "$(joined output seconds)" 60

start_case "the job's repeated starts: every shard's, in turn"
job retried '0 100 160' '0 100 150' '0 101 170' || failures=$((failures + 1))
echo "wine did not start suite.exe (status 1, nothing printed)" >"$scratch/retried/shard0/retries"
echo "wine did not start setup.exe (status 5, nothing printed)" >"$scratch/retried/shard2/retries"
join_shards "$scratch/retried" 3
check "both lines" is "$(joined retried retries)" \
"wine did not start suite.exe (status 1, nothing printed)
wine did not start setup.exe (status 5, nothing printed)"
join_shards "$scratch/output" 2
check "none when no shard repeated a start" test ! -e "$scratch/output/retries"

echo
if [ "$failures" -eq 0 ]; then echo "every case holds"; else echo "$failures checks FAILED (last case: $case_name)"; fi
[ "$failures" -eq 0 ]
