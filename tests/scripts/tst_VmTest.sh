#!/usr/bin/env bash
# scripts/vm-test.sh from a tree in an awkward place: a source and a build folder under /tmp
# whose names hold a space and a comma. The guest must see both at their own paths and pass a
# command's exit status back; a guest whose init breaks must fail the run, never skip it.
#
#   tst_VmTest.sh SOURCE_DIR BUILD_DIR     (exit 77 when this machine cannot start a guest)
set -euo pipefail
source_dir=$1
build_dir=$2
command -v qemu-system-x86_64 >/dev/null || { echo "SKIP: qemu-system-x86_64 is missing"; exit 77; }

top=$(mktemp -d /tmp/quintrel-vm-test.XXXXXX)
trap 'rm -rf "$top"' EXIT
src="$top/source tree, copy"
build="$top/build tree, copy"
mkdir -p "$src/scripts" "$build/vm"
cp "$source_dir"/scripts/*.sh "$src/scripts/"
: >"$build/CTestTestfile.cmake"
# The unpacked kernel of the real build folder, when it has one, spares a download; with it
# and qemu at hand, this machine has every means to start the guest, and a skip is a failure.
have_kernel=0
if [ -f "$build_dir/vm/kernel/release" ]; then
    have_kernel=1
    ln -s "$build_dir/vm/kernel" "$build/vm/kernel"
    [ -f "$build_dir/vm/vmlinux" ] && ln -s "$build_dir/vm/vmlinux" "$build/vm/vmlinux"
fi

passes=0
failures=0
check() { # what, expected status, actual status
    if [ "$2" = "$3" ]; then
        echo "PASS: $1"
        passes=$((passes + 1))
    else
        echo "FAIL: $1: exit $3, expected $2"
        failures=$((failures + 1))
    fi
}
guest() { # expected status, what, command
    local status=0
    QUINTREL_BUILD_DIR="$build" QUINTREL_VM_TIMEOUT=240 QUINTREL_VM_COMMAND="$3" \
        "$src/scripts/vm-test.sh" >"$top/out" 2>&1 || status=$?
    if [ "$status" = 77 ] && [ "$have_kernel" = 0 ]; then
        cat "$top/out"
        echo "SKIP: this machine cannot start the guest"
        exit 77
    fi
    check "$2" "$1" "$status"
    [ "$status" = "$1" ] || cat "$top/out"
}

guest 0 "the guest runs in the build folder and sees the source folder" \
    "[ \"\$(pwd)\" = '$build' ] && [ -f '$src/scripts/vm-init.sh' ] && [ -d /tmp ] &&
     : >\"\$(pwd)/seen-by-guest\""
check "the guest's file reached the host" 0 "$([ -f "$build/seen-by-guest" ] && echo 0 || echo 1)"

guest 3 "the command's own exit status comes back" "exit 3"

# An init that loses the build share: the kernel boots, and no result comes back.
sed -i '/^share build /d' "$src/scripts/vm-init.sh"
guest 1 "a guest that booted and left no result fails the run" "true"
grep -q "FAILED: the guest booted but left no result: vm-init: FAILED" "$top/out" &&
    check "the reason comes from the guest's console" 0 0 ||
    { check "the reason comes from the guest's console" 0 1; cat "$top/out"; }

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
