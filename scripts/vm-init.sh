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

for word in $(cat /proc/cmdline); do
    case "$word" in
    quintrel.src=*) src=${word#quintrel.src=} ;;
    quintrel.build=*) build=${word#quintrel.build=} ;;
    esac
done

share() { # tag, mount point, options
    mkdir -p "$2" && mount -t 9p -o "trans=virtio,version=9p2000.L,msize=262144,$3" "$1" "$2"
}

r=/newroot
mount -t tmpfs -o mode=755 tmpfs $r
# Nothing changes on the host side while the guest runs, so the guest may cache freely; the
# results reach the host at the sync before power-off.
share hostusr $r/usr ro,cache=loose
share hostetc $r/etc ro,cache=loose
share src "$r$src" ro,cache=loose
share build "$r$build" rw,cache=loose
for link in bin sbin lib lib64; do
    [ -e "$r/usr/$link" ] && ln -s "usr/$link" "$r/$link"
done
mkdir -p $r/proc $r/sys $r/dev $r/tmp $r/run $r/root $r/var/tmp
mount --move /proc $r/proc
mount --move /sys $r/sys
mount -t configfs configfs $r/sys/kernel/config
mount --move /dev $r/dev
mkdir -p $r/dev/shm $r/dev/pts
mount -t tmpfs -o mode=1777 tmpfs $r/dev/shm
mount -t devpts devpts $r/dev/pts
mount -t tmpfs -o mode=1777 tmpfs $r/tmp
mount -t tmpfs -o mode=755 tmpfs $r/run

run="$build/vm/run"
: >"$r$run/started"
chroot $r /usr/bin/env -i PATH=/usr/bin:/usr/sbin HOME=/root LANG=C.UTF-8 \
    /bin/sh -c ". '$run/command'; echo \$? > '$run/rc.part'; mv '$run/rc.part' '$run/rc'"
sync
poweroff -f
