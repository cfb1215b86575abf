#!/bin/bash
# The guest image cache (cache.sh) against a stand-in builder that makes a
# small sparse "image" at once: what is built, reused, checked, rebuilt,
# waited for and pruned, in a scratch cache. No guest, no root, seconds.
# Usage: cache-test.sh        Exit: 0 when every case holds.
# KEEP_SCRATCH=1 keeps the scratch folder (/tmp/guest32-cache-test.*) to look into.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d /tmp/guest32-cache-test.XXXXXX) || exit 1
trap '[ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
export VELMARO_GUEST32_CACHE=$scratch/cache
export STANDIN_BUILDS=$scratch/builds
: >"$STANDIN_BUILDS"

failures=0
case_name=
start_case() { case_name=$1; echo "-- $case_name"; }
check() {
    local what=$1; shift
    if "$@"; then echo "   ok: $what"; else echo "   FAILED: $what"; failures=$((failures + 1)); fi
}

# A stand-in recipe; its text (the version) is its fingerprint. STANDIN_FAIL
# stops after writing part of the image, STANDIN_SKIP acts out a mirror outage.
make_builder() {
    cat >"$scratch/builder-$1" <<EOF
#!/bin/bash
# stand-in recipe $1
echo "\$1" >>"\$STANDIN_BUILDS"
sleep "\${STANDIN_SLEEP:-0}"
[ -z "\${STANDIN_SKIP:-}" ] || { echo "guest32: skipped: stand-in mirror unreachable" >&2; exit 77; }
truncate -s 64M "\$1/root.img" && printf 'root $1' | dd of="\$1/root.img" conv=notrunc status=none
[ -z "\${STANDIN_FAIL:-}" ] || exit 1
echo "kernel $1" >"\$1/vmlinuz" && echo "initrd $1" >"\$1/initrd.img"
EOF
    chmod +x "$scratch/builder-$1"
}
for v in v1 v2 v3; do make_builder "$v" || exit 1; done
export VELMARO_GUEST32_BUILDER=$scratch/builder-v1

# One session's taking of the image: LOG gets its messages, LOG.dir its image.
use() {
    local log=$1
    rm -f "$log" "$log.dir"
    (. "$here/lib.sh" && . "$here/cache.sh" &&
        guest32_use_image "$log.run" && echo "$GUEST32_IMAGE" >"$log.dir") 2>"$log"
}
builds() { wc -l <"$STANDIN_BUILDS"; }
said() { grep -q -- "$2" "$1"; }
not_said() { ! grep -q -- "$2" "$1"; }
is() { [ "$1" = "$2" ] || { echo "   (got '$1', expected '$2')"; return 1; }; }
# A session that holds its image until told to go; HOLD.dir says it has it.
hold() {
    (. "$here/lib.sh" && . "$here/cache.sh" && guest32_use_image "$1.run" &&
        echo "$GUEST32_IMAGE" >"$1.dir" &&
        for _ in $(seq 600); do [ -f "$1.release" ] && exit 0; sleep 0.1; done) 2>"$1" &
    holder=$!
    for _ in $(seq 300); do [ -f "$1.dir" ] && return 0; kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
    echo "   the holding session did not get its image"; cat "$1"; return 1
}
release() { touch "$1.release"; wait "$holder"; }
waits_then_stays() {  # PID LOG: still waiting after a while, saying so, nothing built
    local n=$(builds)
    sleep 1.5
    kill -0 "$1" 2>/dev/null && said "$2" "waiting for the guest image" && is "$(builds)" "$n"
}

start_case "a first session builds the image into the cache"
use "$scratch/a"; check "exit 0" is $? 0
check "one build" is "$(builds)" 1
check "says why it builds" said "$scratch/a" "no guest image for this recipe in the cache yet: building it"
image=$(cat "$scratch/a.dir")
check "image in a folder named by the recipe's fingerprint" \
    bash -c '[[ $(basename "$1") =~ ^[0-9a-f]{16}$ ]] && [ "$(dirname "$1")" = "$2" ]' - "$image" "$VELMARO_GUEST32_CACHE"
check "checksums written" test -s "$image/checksums"
check "its messages in the run's log too" said "$scratch/a.run" "guest image ready: $image"

start_case "a later session builds none and checks no checksum"
use "$scratch/b"; check "exit 0" is $? 0
check "no build" is "$(builds)" 1
check "same image" is "$(cat "$scratch/b.dir")" "$image"
check "no full check" not_said "$scratch/b" "checking the cached guest image"

start_case "an image whose files were touched is checked once, then trusted again"
touch "$image/root.img"
use "$scratch/c"; check "exit 0" is $? 0
check "full check" said "$scratch/c" "checking the cached guest image against its checksums"
check "no build" is "$(builds)" 1
use "$scratch/c2"
check "no second full check" not_said "$scratch/c2" "checking the cached guest image"

start_case "a root image cut short is rebuilt, saying so"
truncate -s 1M "$image/root.img"
use "$scratch/d"; check "exit 0" is $? 0
check "says so" said "$scratch/d" "damaged: root.img has 1048576 bytes, 67108864 when it was built: building it"
check "rebuilt" is "$(builds)" 2
check "whole again" is "$(stat -c %s "$image/root.img")" 67108864

start_case "a root image changed in place is rebuilt, saying so"
printf 'X' | dd of="$image/root.img" bs=1 seek=4096 conv=notrunc status=none
use "$scratch/e"; check "exit 0" is $? 0
check "says so" said "$scratch/e" "damaged: root.img does not match the checksum written when it was built"
check "rebuilt" is "$(builds)" 3

start_case "a missing kernel is rebuilt, saying so"
rm "$image/vmlinuz"
use "$scratch/f"; check "exit 0" is $? 0
check "says so" said "$scratch/f" "damaged: vmlinuz is missing"
check "rebuilt" is "$(builds)" 4

start_case "a build that failed half-way is never used; the next session rebuilds it"
rm "$image/root.img"   # damaged, so that the session builds
STANDIN_FAIL=1 use "$scratch/g"; check "exit 1" is $? 1
check "not marked complete" test ! -e "$image/checksums"
use "$scratch/g2"; check "next session: exit 0" is $? 0
check "says so" said "$scratch/g2" "is incomplete (its build was cut short or failed): building it"
check "rebuilt" is "$(builds)" 6

start_case "a mirror outage is a skip with its reason"
STANDIN_SKIP=1 VELMARO_GUEST32_CACHE=$scratch/offline use "$scratch/h"; check "exit 77" is $? 77
check "the skip line in the run's log" said "$scratch/h.run" "guest32: skipped: stand-in mirror unreachable"

start_case "two sessions at once share one build"
n=$(builds)
export VELMARO_GUEST32_CACHE=$scratch/shared
STANDIN_SLEEP=2 use "$scratch/i1" & p1=$!
STANDIN_SLEEP=2 use "$scratch/i2" & p2=$!
wait "$p1"; c1=$?
wait "$p2"; c2=$?
check "both exit 0" is "$c1 $c2" "0 0"
check "one build" is "$(builds)" $((n + 1))
check "the other waited, saying so" bash -c 'grep -q "waiting for the guest image" "$1" "$2"' - "$scratch/i1" "$scratch/i2"
check "same image" is "$(cat "$scratch/i1.dir")" "$(cat "$scratch/i2.dir")"

start_case "an image in use is not rebuilt under its session"
hold "$scratch/j" || failures=$((failures + 1))
shared=$(cat "$scratch/j.dir")
truncate -s 1M "$shared/root.img"
n=$(builds)
use "$scratch/k" & p=$!
check "the next session waits, nothing built" waits_then_stays "$p" "$scratch/k"
release "$scratch/j"
wait "$p"; check "then it rebuilds: exit 0" is $? 0
check "rebuilt once" is "$(builds)" $((n + 1))

start_case "a recipe change builds a new image beside the old one; the two last used are kept"
export VELMARO_GUEST32_CACHE=$scratch/recipes
VELMARO_GUEST32_BUILDER=$scratch/builder-v1 use "$scratch/v1"; v1=$(cat "$scratch/v1.dir")
VELMARO_GUEST32_BUILDER=$scratch/builder-v2 use "$scratch/v2"; v2=$(cat "$scratch/v2.dir")
check "v2 built in a folder of its own" bash -c '[ -n "$1" ] && [ "$1" != "$2" ] && [ -s "$2/checksums" ]' - "$v1" "$v2"
check "v1 kept beside it" test -s "$v1/checksums"
VELMARO_GUEST32_BUILDER=$scratch/builder-v3 use "$scratch/v3"; v3=$(cat "$scratch/v3.dir")
check "v3 built" test -s "$v3/checksums"
check "v1, the least recently used, removed" test ! -e "$v1"
check "saying so" said "$scratch/v3" "removed the guest image $v1"
check "v2 kept" test -s "$v2/checksums"
check "two images left" is "$(find "$VELMARO_GUEST32_CACHE" -mindepth 1 -maxdepth 1 -type d | wc -l)" 2

start_case "an image in use is not pruned, and goes once its session ends"
VELMARO_GUEST32_BUILDER=$scratch/builder-v1 hold "$scratch/l" || failures=$((failures + 1))
v1=$(cat "$scratch/l.dir")
check "v1 back, v2 now the least recently used removed" bash -c '[ -s "$1/checksums" ] && [ ! -e "$2" ]' - "$v1" "$v2"
touch -d '1 hour ago' "$v1/used"   # a long session: the least recently started
VELMARO_GUEST32_BUILDER=$scratch/builder-v2 use "$scratch/m"; check "v2 again: exit 0" is $? 0
check "v1 kept while in use, saying so" said "$scratch/m" "kept the guest image $v1 for now: a session is using it"
check "v1 still whole" test -s "$v1/checksums"
release "$scratch/l"
VELMARO_GUEST32_BUILDER=$scratch/builder-v3 use "$scratch/n"
check "v1 removed after its session" test ! -e "$v1"
check "v2 and v3 kept" bash -c '[ -s "$1/checksums" ] && [ -s "$2/checksums" ]' - "$v2" "$v3"

if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed (last case: $case_name)"
    exit 1
fi
echo "every check held"
