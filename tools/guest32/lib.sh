# Shared helpers for the 32-bit guest scripts. Sourced, not run.

GUEST32_SUITE=bookworm
SKIP=77    # CTest's SKIP_RETURN_CODE: the package mirror cannot be reached

say()  { echo "guest32: $*" >&2; }
die()  { say "error: $*"; exit 1; }
skip() { say "skipped: $*"; exit "$SKIP"; }

# The mirror apt is configured with on this host; deb.debian.org when none is.
guest32_mirror() {
    if [ -n "${GUEST32_MIRROR:-}" ]; then echo "$GUEST32_MIRROR"; return; fi
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\/debian\)\/*$/\1/p' \
              /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)
    echo "${uri:-http://deb.debian.org/debian}"
}

# Exit 77 unless the mirror answers within 30 s.
require_mirror() {
    local mirror=$1
    curl -fsS -m 30 -o /dev/null "$mirror/dists/$GUEST32_SUITE/Release" 2>/dev/null ||
        skip "Debian package mirror $mirror is unreachable; the 32-bit guest cannot be built"
}

# Install the host tools that are missing (needs root and the mirror).
require_host_tools() {
    local missing=()
    command -v qemu-system-i386 >/dev/null || missing+=(qemu-system-x86)
    command -v qemu-i386-static >/dev/null || missing+=(qemu-user-static)
    command -v debootstrap >/dev/null      || missing+=(debootstrap)
    command -v mkfs.ext4 >/dev/null        || missing+=(e2fsprogs)
    command -v curl >/dev/null             || missing+=(curl)
    [ ${#missing[@]} -eq 0 ] && return 0
    [ "$(id -u)" -eq 0 ] || die "missing host packages (${missing[*]}); install them as root"
    say "installing host packages: ${missing[*]}"
    timeout 300 apt-get update -qq >&2 ||
        skip "apt-get update failed: Debian package mirror unreachable"
    DEBIAN_FRONTEND=noninteractive timeout 600 \
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
        die "apt-get install ${missing[*]} failed"
}

# Boots the guest in IMAGE_DIR with SHARE as its 9p share, for at most LIMIT s.
# Usage: boot_guest IMAGE_DIR SHARE CONSOLE_LOG LIMIT on|off   (on: disk as a snapshot)
# Returns qemu's exit code (124 on timeout).
boot_guest() {
    local image=$1 share=$2 console=$3 limit=$4 snapshot=$5
    # An image the cache marked complete (cache.sh) is shared: never written.
    [ "$snapshot" = on ] || [ ! -e "$image/checksums" ] ||
        die "refusing to boot the cached image in $image writable"
    # No KVM here; -cpu max would enable SMAP, on which 32-bit Wine crashes the guest kernel.
    timeout -k 10 "$limit" qemu-system-i386 -accel tcg -cpu qemu32 -smp "${GUEST32_CPUS:-1}" -m 2048 \
        -nodefaults -display none -no-reboot -monitor none \
        -serial "file:$console" \
        -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
        -append "root=/dev/vda ro console=ttyS0 init=/sbin/guest32-init panic=1 quiet" \
        -drive "file=$image/root.img,if=virtio,format=raw,snapshot=$snapshot" \
        -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
        -net none </dev/null
}
