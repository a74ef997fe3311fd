#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder
# and runs the whole suite there, end-to-end tests included, with leak detection on. Any
# report fails the test it came from. Leaks inside the libraries the editor uses are listed
# in scripts/lsan.supp; the project's own are fixed.
#   scripts/sanitize.sh [CTEST ARGUMENTS]      QUINTREL_SANITIZE_BUILD_DIR overrides the folder
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUINTREL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
fi
cmake --build "$build" --parallel "$(nproc)"
"$root/scripts/clear-stale-jack-registry.sh"

# Every process a test starts (the editor, quintrel-sim, quintrel-cli) inherits these.
# Qt and the libraries below it have no frame pointers: only the full unwinder gives leak
# reports the frames that lsan.supp names.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
cd "$build"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
