#!/usr/bin/env bash
# Runs chosen tests inside a small QEMU guest with Debian's own kernel, which has the ALSA
# sequencer and uhid that this machine's kernel lacks, and exits with their result:
#
#   scripts/vm-test.sh [CTEST ARGS]     (default: the guest suite, ALSA MIDI and hidraw update)
#
# The guest sees the host's /usr and /etc read-only over 9p on a tmpfs root, and the source
# and build folders at their own paths, so the built tree runs unchanged. The kernel is taken
# from its Debian package with apt-get download and dpkg-deb -x (never installed here); it
# and the busybox initramfs are cached under <build>/vm. Exit 77 only when this machine lacks
# the means (qemu, an accelerator, Debian's kernel package); a guest that cannot be started,
# or that boots and leaves no result, is a failure (exit 1) named from its console.
# QUINTREL_VM_COMMAND, when set, is a shell command run in the build folder instead of ctest;
# QUINTREL_VM_TIMEOUT (seconds, default 300) bounds the whole guest run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ctest_args=("$@")
[ ${#ctest_args[@]} -gt 0 ] || ctest_args=(-R '^tst_(AlsaMidiExchange|HidrawFirmwareUpdate|UsbGadgetController)$')
modules=(virtio_mmio 9pnet_virtio 9p overlay snd-seq snd-seq-dummy snd-virmidi uhid hid-generic
    configfs dummy_hcd libcomposite usb_f_midi usb_f_hid snd-usb-audio usbhid snd-rawmidi snd-seq-midi)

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
qemu-system-x86_64 -accel help 2>/dev/null | grep -qx tcg || [ -e /dev/kvm ] ||
    skip "qemu has neither TCG nor /dev/kvm here"
mkdir -p "$cache"
# One guest per build folder at a time: they share $cache/run.
exec 9>"$cache/lock"
flock 9
release=$(fetch_kernel)
extract_vmlinux "$release"
make_initramfs "$release"

# One word for the guest's /bin/sh, whatever it holds.
quoted() { local q="'\\''"; printf "'%s'" "${1//\'/$q}"; }
# The guest's whole task, read by vm-init.sh from the shared build folder.
run="$cache/run"
rm -rf "$run"
mkdir -p "$run"
{
    printf 'cd %s || exit 1\n' "$(quoted "$build")"
    if [ -n "${QUINTREL_VM_COMMAND:-}" ]; then
        echo "$QUINTREL_VM_COMMAND"
    else
        printf 'ctest --output-on-failure --no-tests=error'
        for arg in "${ctest_args[@]}"; do printf ' %s' "$(quoted "$arg")"; done
        echo
    fi
} >"$run/command"

mhz=$(awk -F: '/^cpu MHz/ { printf "%d", $2; exit }' /proc/cpuinfo)
[ -n "$mhz" ] || mhz=2000
# Any byte of a folder's path reaches the guest's init intact: hex on the kernel command line,
# and commas doubled in qemu's option text.
hex() { printf %s "$1" | od -An -v -tx1 | tr -d ' \n'; }
share() { echo "-fsdev"; echo "local,id=$1,path=${2//,/,,},security_model=none${3:+,readonly=on}"
          echo "-device"; echo "virtio-9p-device,fsdev=$1,mount_tag=$1"; }
mapfile -t shares < <(share hostusr /usr ro; share hostetc /etc ro; share src "$root" ro
                      share build "$build")
guest=(qemu-system-x86_64 -M microvm -accel tcg,thread=multi -m 1024 -smp 4
    -nographic -no-reboot -kernel "$cache/vmlinux" -initrd "$cache/initrd.img"
    -append "console=ttyS0 quiet loglevel=3 panic=-1 tsc=reliable tsc_early_khz=$((mhz * 1000)) \
quintrel.src=$(hex "$root") quintrel.build=$(hex "$build")"
    "${shares[@]}")

console="$cache/console.log"
booted() { grep -q 'vm-init: the kernel is up' "$console" 2>/dev/null; }
# Lines of the console that tell why a guest ended without a result.
reason() {
    local line
    line=$(tr -d '\r' <"$console" | grep -m 1 -E 'vm-init: FAILED|Kernel panic|qemu-system' || true)
    [ -n "$line" ] || line=$(tr -d '\r' <"$console" | grep -v '^\s*$' | tail -n 1)
    echo "${line:-it printed nothing}"
}

# Now and then a guest hangs early in its boot, silent, until the whole run's time is up. One
# whose init has not said a word within QUINTREL_VM_BOOT_TIMEOUT seconds (default 90; it
# normally takes a few) is stopped and booted once more.
boot_limit="${QUINTREL_VM_BOOT_TIMEOUT:-90}"
for attempt in 1 2; do
    rm -f "$run/started" "$run/rc"
    : >"$console"
    timeout "${QUINTREL_VM_TIMEOUT:-300}" "${guest[@]}" </dev/null >"$console" 2>&1 &
    pid=$!
    tail -n +1 -f --pid="$pid" "$console" | tr -d '\r' &
    shown=$!
    waited=0
    while ! booted && kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$boot_limit" ]; do
        sleep 1
        waited=$((waited + 1))
    done
    if booted || ! kill -0 "$pid" 2>/dev/null || [ "$attempt" -eq 2 ]; then
        guest_status=0
        wait "$pid" || guest_status=$?
        wait "$shown" || true
        break
    fi
    echo "vm-test: the guest has not started within $boot_limit s; booting it once more" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    wait "$shown" || true
done

# From here on the machine had every means to run the guest: whatever keeps a result from
# coming back is a failure, never a skip.
fail() { echo "vm-test: FAILED: $*" >&2; exit 1; }
if [ -f "$run/rc" ]; then
    exit "$(cat "$run/rc")"
elif [ "$guest_status" -eq 124 ]; then
    fail "the guest did not finish within ${QUINTREL_VM_TIMEOUT:-300} s ($(reason))"
elif booted; then
    fail "the guest booted but left no result: $(reason)"
else
    fail "the guest's kernel did not reach its init (qemu exit $guest_status): $(reason)"
fi
