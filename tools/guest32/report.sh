#!/bin/bash
# Prints one program's output from a guest session and exits by its result.
# Usage: report.sh RESULTS_DIR NAME
# Exit: 0 the program exited 0, 77 the session was skipped, 1 otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

results=${1:?usage: report.sh RESULTS_DIR NAME}
name=${2:?usage: report.sh RESULTS_DIR NAME}
status=$(cat "$results/status" 2>/dev/null || echo "no guest session has run (missing $results/status)")

case $status in
    *skipped:*) echo "$status"; exit "$SKIP" ;;
esac
if [ ! -f "$results/$name/exitcode" ]; then
    die "no result for $name: $status"
fi
cat "$results/$name/output"
code=$(cat "$results/$name/exitcode")
echo "guest32: $name exited $code after $(cat "$results/$name/seconds" 2>/dev/null) s in the 32-bit guest"
case $code in
    0) exit 0 ;;
    124|137) die "$name timed out in the guest" ;;
    *) exit 1 ;;
esac
