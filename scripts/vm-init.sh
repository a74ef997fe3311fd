#!/bin/busybox sh
# /init of the guest that scripts/vm-test.sh starts: loads the modules, builds a root of the
# host's /usr and /etc (read-only, over 9p) on tmpfs with the source and build folders at
# their host paths, runs the command vm-test.sh left in <build>/vm/run and writes its exit
# code beside it, then powers off.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev

for module in $(cat /modules/order); do
    insmod "/modules/$module" 2>/dev/null
done

# Everything the host has to say, in the console's first line that the host reads.
say() { echo "vm-init: $*"; }
fail() {
    say "FAILED: $*"
    sync
    poweroff -f
}
say "the kernel is up"

# The folders come hex-encoded, so that any byte of a path (a space, say) survives the
# kernel's splitting of its command line into words.
unhex() { printf "$(echo "$1" | sed 's/../\\x&/g')"; }
for word in $(cat /proc/cmdline); do
    case "$word" in
    quintrel.src=*) src=$(unhex "${word#quintrel.src=}") ;;
    quintrel.build=*) build=$(unhex "${word#quintrel.build=}") ;;
    esac
done
[ -n "$src" ] && [ -n "$build" ] || fail "no source or build folder on the kernel command line"

share() { # tag, mount point, options
    mkdir -p "$2" || fail "cannot make $2"
    mount -t 9p -o "trans=virtio,version=9p2000.L,msize=262144,$3" "$1" "$2" ||
        fail "cannot mount the share $1 on $2"
}

r=/newroot
mount -t tmpfs -o mode=755 tmpfs $r
# The guest's own /tmp and /run come first: a source or build folder below them (a clone
# under /tmp, a session folder under /run/user) is mounted on top and stays visible.
mkdir -p $r/tmp $r/run
mount -t tmpfs -o mode=1777 tmpfs $r/tmp
mount -t tmpfs -o mode=755 tmpfs $r/run
# Nothing changes on the host side while the guest runs, so the guest may cache freely; the
# results reach the host at the sync before power-off.
share hostusr $r/usr ro,cache=loose
share hostetc $r/etc ro,cache=loose
share src "$r$src" ro,cache=loose
share build "$r$build" rw,cache=loose
for link in bin sbin lib lib64; do
    [ -e "$r/usr/$link" ] && ln -s "usr/$link" "$r/$link"
done
mkdir -p $r/proc $r/sys $r/dev $r/root $r/var/tmp
mount --move /proc $r/proc
mount --move /sys $r/sys
mount -t configfs configfs $r/sys/kernel/config
mount --move /dev $r/dev
mkdir -p $r/dev/shm $r/dev/pts
mount -t tmpfs -o mode=1777 tmpfs $r/dev/shm
mount -t devpts devpts $r/dev/pts

run="$build/vm/run"
[ -f "$r$run/command" ] || fail "the build share holds no $run/command"
: >"$r$run/started" || fail "cannot write $run/started on the build share"
say "running the command in $build"
# The folder reaches the inner shell as an argument, never spliced into its text; the command
# runs in a subshell, so that its own exit still leaves its status behind.
chroot $r /usr/bin/env -i PATH=/usr/bin:/usr/sbin HOME=/root LANG=C.UTF-8 \
    /bin/sh -c '(. "$1/command"); echo $? >"$1/rc.part"; mv "$1/rc.part" "$1/rc"' sh "$run"
sync
poweroff -f
