#!/bin/bash
# Builds the 32-bit Debian guest (kernel, initrd, ext4 root with 32-bit Wine)
# into DIR from scratch. The machine-wide cache (cache.sh) runs it under its
# lock and marks the result complete only after it exits 0.
# Usage: build-image.sh DIR        Exit: 0 built, 77 mirror unreachable, 1 failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

dir=${1:?usage: build-image.sh DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

[ "$(id -u)" -eq 0 ] || die "building the guest image needs root (debootstrap, chroot, binfmt_misc)"
require_host_tools
mirror=$(guest32_mirror)
require_mirror "$mirror"

rm -f "$dir/root.img" "$dir/vmlinuz" "$dir/initrd.img"
root="$dir/root"
log="$dir/build.log"
: >"$log"
start=$SECONDS

# The host kernel cannot run i386 code: debootstrap's second stage and the
# chroot run it through qemu-i386-static, registered here and removed on exit.
binfmt=/proc/sys/fs/binfmt_misc
entry=guest32-i386-$$
registered=
# Every mount under the root tree (ours, or debootstrap's if it was killed).
unmount_root() {
    local m
    for m in $(awk -v r="$root/" 'index($2, r) == 1 { print $2 }' /proc/mounts | sort -r); do
        umount -l "$m"
    done
}
cleanup() {
    unmount_root
    if [ -n "$registered" ] && [ -e "$binfmt/$entry" ]; then echo -1 >"$binfmt/$entry"; fi
}
trap cleanup EXIT

[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" ||
    die "cannot mount binfmt_misc (needed to run i386 programs in the chroot)"
# Entries left by builds that were killed go; each build removes its own.
for stale in "$binfmt"/guest32-i386-*; do
    [ -e "$stale" ] && ! kill -0 "${stale##*-}" 2>/dev/null && echo -1 >"$stale"
done
registered=1
if [ ! -e "$binfmt/$entry" ]; then
    # Match ELF32 little-endian executables and shared objects for machine 3 (i386);
    # F opens the interpreter now, so it works inside the chroot.
    printf '%s' ":$entry:M::"'\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'":"'\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'":$(command -v qemu-i386-static):F" \
        >"$binfmt/register" || die "cannot register qemu-i386-static with binfmt_misc"
fi

say "debootstrap $GUEST32_SUITE i386 from $mirror (log: $log)"
unmount_root
rm -rf --one-file-system "$root"
timeout 1800 debootstrap --arch=i386 --variant=minbase \
    --include=wine,wine32,xvfb,xauth,kmod,udev \
    "$GUEST32_SUITE" "$root" "$mirror" >>"$log" 2>&1 || {
        tail -n 20 "$log" >&2
        curl -fsS -m 30 -o /dev/null "$mirror/dists/$GUEST32_SUITE/Release" 2>/dev/null ||
            skip "Debian package mirror $mirror became unreachable during debootstrap"
        die "debootstrap failed (see $log)"
    }
say "base system done after $((SECONDS - start)) s"

# A small initramfs: only what finds the virtio disk and mounts ext4. The
# default one (every module) takes most of an hour to build under emulation.
mkdir -p "$root/etc/initramfs-tools/conf.d" "$root/usr/share/initramfs-tools/modules.d"
printf 'MODULES=list\nCOMPRESS=gzip\n' >"$root/etc/initramfs-tools/conf.d/guest32"
printf '%s\n' virtio_pci virtio_blk ext4 >"$root/usr/share/initramfs-tools/modules.d/guest32"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

say "installing the guest kernel"
timeout 1800 chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends linux-image-686 >>"$log" 2>&1 || {
        tail -n 20 "$log" >&2
        die "installing linux-image-686 in the guest failed (see $log)"
    }
cleanup
say "kernel done after $((SECONDS - start)) s"

cp -L "$root/vmlinuz" "$dir/vmlinuz"
cp -L "$root/initrd.img" "$dir/initrd.img"
# The image only knows how to reach the share; what a session does is the
# share's session.sh, so changing that needs no new image.
mkdir -p "$root/mnt/share"
cat >"$root/sbin/guest32-init" <<'INIT'
#!/bin/sh
# The initramfs hands over /sys and /dev already mounted.
mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
modprobe -q 9pnet_virtio; modprobe -q 9p
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /mnt/share &&
   [ -x /mnt/share/session.sh ]; then
    exec /mnt/share/session.sh
fi
echo "guest32: cannot mount the share or find session.sh on it" >/dev/console
echo o >/proc/sysrq-trigger
INIT
chmod 755 "$root/sbin/guest32-init"
echo guest32 >"$root/etc/hostname"
rm -f "$root/usr/sbin/policy-rc.d"
rm -rf "$root"/var/cache/apt/archives/*.deb "$root"/var/lib/apt/lists/*

# Image size: the tree plus room for the Wine prefix made in it below.
size_mb=$(( $(du -sm "$root" | cut -f1) + 1536 ))
mkfs.ext4 -q -F -L guest32 -d "$root" "$dir/root.img" "${size_mb}M" >>"$log" 2>&1 ||
    die "mkfs.ext4 -d failed (see $log)"
rm -rf --one-file-system "$root"
say "root file system done after $((SECONDS - start)) s"

# A Wine prefix made once here, in the guest, saves every session from making one.
share="$dir/prepare"
rm -rf "$share"
mkdir -p "$share"
install -m 755 "$here/session.sh" "$here/prefix.sh" "$share/"
touch "$share/prepare"
qcode=0
boot_guest "$dir" "$share" "$dir/prepare.log" 900 off || qcode=$?
if [ ! -f "$share/finished" ]; then
    tail -n 25 "$dir/prepare.log" >&2
    [ -f "$share/started" ] || die "guest did not boot to make the Wine prefix (qemu exit $qcode)"
    [ "$qcode" -ne 124 ] || die "making the Wine prefix in the guest timed out after 900 s"
    die "making the Wine prefix in the guest failed: $(cat "$share/failed" 2>/dev/null)"
fi
rm -rf "$share"
e2fsck -fp "$dir/root.img" >>"$log" 2>&1 || [ $? -eq 1 ] || die "the image's file system is damaged (see $log)"
say "guest image built in $((SECONDS - start)) s: $dir ($(du -sh "$dir/root.img" | cut -f1))"
