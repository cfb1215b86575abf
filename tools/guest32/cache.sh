#!/bin/bash
# The machine-wide cache of built guest images, outside any clone, so that a
# fresh clone boots the image an earlier one built. Sourced by run.sh after
# lib.sh; not part of the image's recipe, so changing it rebuilds nothing.
#
#   ${VELMARO_GUEST32_CACHE:-/var/cache/velmaro-guest32}/
#     FINGERPRINT/     one per recipe; the two last used are kept
#       .lock          flock: shared while a session uses the image,
#                      exclusive while it is built or removed
#       root.img vmlinuz initrd.img
#       checksums      b2sum of the three, written when the build finished:
#                      without it the image is incomplete and is rebuilt
#       stamp          size, inode, mtime and ctime of the three when their
#                      checksums last matched
#       used           touched by every session
#       build.log prepare.log
#
# VELMARO_GUEST32_BUILDER replaces build-image.sh (the cache's own test uses a
# stand-in that builds in a second); the fingerprint is then that file's.

GUEST32_IMAGE_FILES=(root.img vmlinuz initrd.img)
GUEST32_CACHE_KEEP=2

guest32_cache_root() {
    local root=${VELMARO_GUEST32_CACHE:-/var/cache/velmaro-guest32}
    case $root in /*) echo "$root" ;; *) echo "$PWD/$root" ;; esac
}

guest32_builder() { echo "${VELMARO_GUEST32_BUILDER:-$here/build-image.sh}"; }

# Any change to these files makes another image.
guest32_fingerprint() {
    if [ -n "${VELMARO_GUEST32_BUILDER:-}" ]; then
        cat "$VELMARO_GUEST32_BUILDER"
    else
        cat "$here/build-image.sh" "$here/lib.sh" "$here/prefix.sh"
    fi | sha256sum | cut -c1-16
}

# Messages go to stderr and to the run's log ($cache_log).
cache_say() {
    say "$*"
    [ -z "${cache_log:-}" ] || echo "guest32: $*" >>"$cache_log"
}
cache_die() { cache_say "error: $*"; exit 1; }

# Takes DIR's lock on fd 9, shared (-s) or exclusive (-x), waiting for its
# holders. A folder pruned while we waited is made again and locked anew.
cache_lock() {
    local dir=$1 mode=$2
    while :; do
        mkdir -p "$dir" || cache_die "cannot make the guest image cache folder $dir"
        exec 9>>"$dir/.lock" || cache_die "cannot open $dir/.lock"
        if ! flock -n "$mode" 9; then
            cache_say "waiting for the guest image in $dir: another session is building it or running on it"
            flock -w 3000 "$mode" 9 || cache_die "the guest image in $dir was still busy after 50 minutes"
        fi
        # The pruner renames a folder away before removing it.
        [ "$(stat -Lc %d:%i /dev/fd/9)" = "$(stat -c %d:%i "$dir/.lock" 2>/dev/null)" ] && return 0
        exec 9>&-
    done
}

cache_stamp() { (cd "$1" && stat -c '%n %s %i %.9Y %.9Z' "${GUEST32_IMAGE_FILES[@]}"); }

# Prints why the image in DIR may not be used; nothing when it may. The full
# checksum (4 s of CPU for the sparse 2.8 GB root, 18 s on a loaded machine)
# runs only when a file's size, inode, mtime or ctime differs from the last
# time it matched (0.15 s to tell): every write and truncate changes mtime
# and ctime, and nothing sets a ctime back.
cache_problem() {
    local dir=$1 f name size rest out failed
    if [ ! -f "$dir/checksums" ]; then
        if [ -e "$dir/root.img" ] || [ -e "$dir/build.log" ]; then
            echo "the cached guest image in $dir is incomplete (its build was cut short or failed)"
        else
            echo "no guest image for this recipe in the cache yet"
        fi
        return
    fi
    for f in "${GUEST32_IMAGE_FILES[@]}"; do
        [ -f "$dir/$f" ] || { echo "the cached guest image in $dir is damaged: $f is missing"; return; }
    done
    [ "$(cache_stamp "$dir")" = "$(cat "$dir/stamp" 2>/dev/null)" ] && return
    if [ -f "$dir/stamp" ]; then
        while read -r name size rest; do
            f=$(stat -c %s "$dir/$name")
            [ "$f" = "$size" ] || {
                echo "the cached guest image in $dir is damaged: $name has $f bytes, $size when it was built"
                return
            }
        done <"$dir/stamp"
    fi
    cache_say "checking the cached guest image against its checksums (its files changed since the last check)"
    if ! out=$(cd "$dir" && b2sum --quiet -c checksums 2>&1); then
        failed=$(sed -n 's/: FAILED.*//p' <<<"$out" | paste -sd ' ')
        echo "the cached guest image in $dir is damaged: ${failed:-$out} does not match the checksum written when it was built"
        return
    fi
    cache_stamp "$dir" >"$dir/stamp.$$" && mv -f "$dir/stamp.$$" "$dir/stamp"
}

# Builds into DIR, which the caller holds exclusively; marks it complete last.
cache_build() {
    local dir=$1 code=0 f
    rm -f "$dir/checksums" "$dir/stamp"
    "$(guest32_builder)" "$dir" 2>&1 | tee -a "$cache_log" >&2 || code=${PIPESTATUS[0]}
    [ "$code" -eq 0 ] || return "$code"
    for f in "${GUEST32_IMAGE_FILES[@]}"; do
        [ -f "$dir/$f" ] || { cache_say "error: the image build made no $f"; return 1; }
    done
    (cd "$dir" && b2sum "${GUEST32_IMAGE_FILES[@]}") >"$dir/checksums.$$" &&
        cache_stamp "$dir" >"$dir/stamp" &&
        mv -f "$dir/checksums.$$" "$dir/checksums" || { cache_say "error: cannot write $dir/checksums"; return 1; }
}

# Removes the fingerprints beyond the last used two, except those in use.
cache_prune() {
    local root=$1 d t
    (
        exec 8>>"$root/.prune.lock" && flock -n 8 || exit 0
        rm -rf --one-file-system "$root"/.removing-*
        for d in "$root"/*/; do
            d=${d%/}
            [[ $(basename "$d") =~ ^[0-9a-f]{16}$ ]] || continue
            t=$(stat -c %.9Y "$d/used" 2>/dev/null || stat -c %.9Y "$d")
            echo "$t $d"
        done | sort -rn | tail -n +$((GUEST32_CACHE_KEEP + 1)) | while read -r t d; do
            if (exec 7>>"$d/.lock" && flock -n -x 7 &&
                    mv "$d" "$root/.removing-$(basename "$d")"); then
                rm -rf --one-file-system "$root/.removing-$(basename "$d")"
                cache_say "removed the guest image $d (the cache keeps the $GUEST32_CACHE_KEEP last used)"
            else
                cache_say "kept the guest image $d for now: a session is using it"
            fi
        done
    )
}

# Sets GUEST32_IMAGE to this recipe's image in the cache, building it there
# first when it is missing or fails its check, and holds it shared on fd 9
# until the caller exits: no build or prune replaces it meanwhile.
# Usage: guest32_use_image LOG     Returns 0, 77 (mirror unreachable) or 1.
guest32_use_image() {
    cache_log=$1
    local root dir problem code builds=0 start=$SECONDS
    root=$(guest32_cache_root)
    dir=$root/$(guest32_fingerprint)
    while :; do
        cache_lock "$dir" -s
        problem=$(cache_problem "$dir")
        [ -n "$problem" ] || break
        # Building needs the image to itself; another session may have built it meanwhile.
        exec 9>&-
        cache_lock "$dir" -x
        problem=$(cache_problem "$dir")
        if [ -n "$problem" ]; then
            [ "$builds" -eq 0 ] || cache_die "the guest image built just now fails its check: $problem"
            builds=1
            cache_say "$problem: building it into the cache (10 to 30 minutes)"
            code=0
            cache_build "$dir" || code=$?
            [ "$code" -eq 0 ] || return "$code"
            cache_say "guest image built and cached in $((SECONDS - start)) s"
        fi
        exec 9>&-
    done
    touch "$dir/used"
    cache_say "guest image ready: $dir"
    cache_prune "$root"
    GUEST32_IMAGE=$dir
}
