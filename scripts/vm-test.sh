#!/usr/bin/env bash
# Runs chosen tests inside a small QEMU guest with Debian's own kernel, which has the ALSA
# sequencer and uhid that this machine's kernel lacks, and exits with their result:
#
#   scripts/vm-test.sh [CTEST ARGS]     (default: the guest suite, ALSA MIDI and hidraw update)
#
# The guest sees the host's /usr and /etc read-only over 9p on a tmpfs root, and the source
# and build folders at their own paths, so the built tree runs unchanged. The kernel is taken
# from its Debian package with apt-get download and dpkg-deb -x (never installed here); it
# and the busybox initramfs are cached under <build>/vm. Exit 77 when no guest can start.
# QUINTREL_VM_COMMAND, when set, is a shell command run in the build folder instead of ctest;
# QUINTREL_VM_TIMEOUT (seconds, default 300) bounds the whole guest run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ctest_args=("$@")
[ ${#ctest_args[@]} -gt 0 ] || ctest_args=(-R '^tst_(AlsaMidiExchange|HidrawFirmwareUpdate)$')
modules=(virtio_mmio 9pnet_virtio 9p overlay snd-seq snd-seq-dummy snd-virmidi uhid hid-generic)

skip() { echo "vm-test: SKIPPED: $*" >&2; exit 77; }

build="${QUINTREL_BUILD_DIR:-$root/build}"
[ -f "$build/CTestTestfile.cmake" ] || skip "$build is not a configured build folder"
build="$(cd "$build" && pwd)"
cache="$build/vm"

source "$root/scripts/install-missing.sh"

# Debian's kernel package, unpacked into $cache/kernel; prints the kernel release.
fetch_kernel() {
    if [ ! -f "$cache/kernel/release" ]; then
        local pkg
        pkg=$(apt-cache depends linux-image-amd64 2>/dev/null |
              awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
        [ -n "$pkg" ] || skip "apt knows no linux-image-amd64 package"
        rm -rf "$cache/kernel" "$cache"/linux-image-*.deb
        mkdir -p "$cache/kernel"
        (cd "$cache" && apt-get download -q "$pkg" >/dev/null 2>&1) ||
            skip "cannot download $pkg"
        dpkg-deb -x "$cache"/linux-image-*.deb "$cache/kernel"
        rm -f "$cache"/linux-image-*.deb
        ls "$cache/kernel/lib/modules" | head -n 1 >"$cache/kernel/release"
    fi
    cat "$cache/kernel/release"
}

# The xz payload of vmlinuz, uncompressed: the guest then boots without 5 s of unpacking.
extract_vmlinux() {
    local release=$1 vmlinuz offset
    [ -f "$cache/vmlinux" ] && return 0
    vmlinuz="$cache/kernel/boot/vmlinuz-$release"
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$vmlinuz" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || skip "no xz payload in $vmlinuz"
    tail -c +"$((offset + 1))" "$vmlinuz" | xz -dcq >"$cache/vmlinux.part" 2>/dev/null || true
    [ -s "$cache/vmlinux.part" ] || skip "cannot unpack $vmlinuz"
    mv "$cache/vmlinux.part" "$cache/vmlinux"
}

module_depends() {
    tr '\0' '\n' <"$1" | sed -n 's/^depends=//p' | head -n 1 | tr ',' ' '
}

# Prints the module files of $modules and all they depend on, dependencies first.
ordered_modules() {
    local release=$1 dir
    dir="$cache/kernel/lib/modules/$release/kernel"
    declare -A path_of=() done_=()
    while IFS= read -r file; do
        local name=${file##*/}
        name=${name%.ko}
        path_of[${name//-/_}]=$file
    done < <(find "$dir" -name '*.ko')
    visit() {
        local key=${1//-/_}
        [ -n "${done_[$key]:-}" ] && return 0
        done_[$key]=1
        [ -n "${path_of[$key]:-}" ] || return 0  # built into the kernel
        for dep in $(module_depends "${path_of[$key]}"); do visit "$dep"; done
        echo "${path_of[$key]}"
    }
    for module in "${modules[@]}"; do visit "$module"; done
}

make_initramfs() {
    local release=$1 stage busybox_path
    [ "$cache/initrd.img" -nt "$root/scripts/vm-init.sh" ] && return 0
    stage="$cache/initramfs"
    rm -rf "$stage"
    mkdir -p "$stage"/{bin,dev,proc,sys,newroot,modules}
    busybox_path=$(command -v busybox)
    cp "$busybox_path" "$stage/bin/busybox"
    for applet in $(busybox --list); do
        [ "$applet" = busybox ] || ln -sf busybox "$stage/bin/$applet"
    done
    : >"$stage/modules/order"
    while IFS= read -r file; do
        cp "$file" "$stage/modules/"
        echo "${file##*/}" >>"$stage/modules/order"
    done < <(ordered_modules "$release")
    cp "$root/scripts/vm-init.sh" "$stage/init"
    chmod +x "$stage/init"
    (cd "$stage" && find . | busybox cpio -o -H newc 2>/dev/null) >"$cache/initrd.img.part"
    mv "$cache/initrd.img.part" "$cache/initrd.img"
}

install_missing qemu-system-x86 busybox-static >&2 || skip "cannot install qemu-system-x86 busybox-static"
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is missing"
mkdir -p "$cache"
# One guest per build folder at a time: they share $cache/run.
exec 9>"$cache/lock"
flock 9
release=$(fetch_kernel)
extract_vmlinux "$release"
make_initramfs "$release"

# The guest's whole task, read by vm-init.sh from the shared build folder.
run="$cache/run"
rm -rf "$run"
mkdir -p "$run"
{
    echo "cd '$build'"
    if [ -n "${QUINTREL_VM_COMMAND:-}" ]; then
        echo "$QUINTREL_VM_COMMAND"
    else
        printf 'ctest --output-on-failure --no-tests=error'
        printf " '%s'" "${ctest_args[@]}"
        echo
    fi
} >"$run/command"

mhz=$(awk -F: '/^cpu MHz/ { printf "%d", $2; exit }' /proc/cpuinfo)
[ -n "$mhz" ] || mhz=2000
share() { echo "-fsdev local,id=$1,path=$2,security_model=none${3:+,readonly=on}"
          echo "-device virtio-9p-device,fsdev=$1,mount_tag=$1"; }
# shellcheck disable=SC2046,SC2207
guest=(qemu-system-x86_64 -M microvm -accel tcg,thread=multi -m 1024 -smp 4
    -nographic -no-reboot -kernel "$cache/vmlinux" -initrd "$cache/initrd.img"
    -append "console=ttyS0 quiet loglevel=3 panic=-1 tsc=reliable tsc_early_khz=$((mhz * 1000)) \
quintrel.src=$root quintrel.build=$build"
    $(share hostusr /usr ro) $(share hostetc /etc ro) $(share src "$root" ro)
    $(share build "$build"))

# Now and then a guest hangs early in its boot, silent, until the whole run's time is up. One
# that has not started within QUINTREL_VM_BOOT_TIMEOUT seconds (default 90; it normally takes
# a few) is stopped and booted once more.
boot_limit="${QUINTREL_VM_BOOT_TIMEOUT:-90}"
for attempt in 1 2; do
    rm -f "$run/started"
    timeout "${QUINTREL_VM_TIMEOUT:-300}" "${guest[@]}" </dev/null > >(tr -d '\r') &
    pid=$!
    waited=0
    while [ ! -f "$run/started" ] && kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$boot_limit" ]; do
        sleep 1
        waited=$((waited + 1))
    done
    if [ -f "$run/started" ] || ! kill -0 "$pid" 2>/dev/null || [ "$attempt" -eq 2 ]; then
        wait "$pid" || true
        break
    fi
    echo "vm-test: the guest has not started within $boot_limit s; booting it once more" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
done

[ -f "$run/started" ] || skip "the guest did not start (see its output above)"
if [ ! -f "$run/rc" ]; then
    echo "vm-test: FAILED: the guest started but ended without a result" >&2
    exit 1
fi
exit "$(cat "$run/rc")"
