#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and ASan + UBSan) into their own folder and
# runs every target SECONDS long (default 60), all at once, one process each. Prints the
# executions, executions per second and findings of each target; exits 1 on any finding.
# A finding lands in <build>/findings/<target>/; once fixed, keep it in
# tests/fuzz/corpus/<target>/ so the ordinary build replays it.
#   scripts/fuzz.sh [SECONDS [TARGET...]]   QUINTREL_FUZZ_BUILD_DIR overrides the folder
# TARGET is a name such as preset_json; without one, every target runs. With
# QUINTREL_FUZZ_RUNS=N a target also stops after N executions.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${QUINTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"

have_libfuzzer() {
    command -v clang++ >/dev/null &&
        compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null
}
source "$root/scripts/install-missing.sh"
have_libfuzzer || install_missing clang libclang-rt-dev

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTREL_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$build" --target fuzz_targets --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# A small quarantine and no fill of new blocks: each run allocates far less than the
# quarantine holds, so a use after free still lands in it, and the processes no longer fault
# in fresh pages for every block. Run a finding again without these options (bin/<target>
# <file>) for the whole report.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=16:max_malloc_fill_size=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"

targets=()
if [ $# -gt 1 ]; then
    for name in "${@:2}"; do
        targets+=("fuzz_${name#fuzz_}")
    done
else
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    rm -rf "$build/findings/$name"
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    # Qt's JSON parser leaks on some malformed documents (scripts/lsan.supp), but Qt is built
    # without frame pointers: the fast unwinder stops inside Qt, so no suppression can name
    # the parser, and the full unwinder makes these targets some 30 times slower. Their
    # leaks are left to scripts/sanitize.sh.
    # Nor do they need where each block was allocated, which leak reports and their
    # suppressions go by; unwinding that for every block is a third of their time.
    leaks=1
    context=""
    case "$name" in preset_json | firmware_description) leaks=0 context=":malloc_context_size=0" ;; esac
    # A target's own libFuzzer options (an input length that covers its format, say) sit on
    # one line in tests/fuzz/<target>.flags.
    # Inputs that run quickly are picked more often (up to 30 times): a target whose slow
    # inputs are long documents still spends most of its time on short ones.
    flags=(-entropic_scale_per_exec_time=1)
    if [ -n "${QUINTREL_FUZZ_RUNS:-}" ]; then
        flags+=("-runs=$QUINTREL_FUZZ_RUNS")
    fi
    if [ -f "$root/tests/fuzz/$target.flags" ]; then
        read -r -a own <"$root/tests/fuzz/$target.flags"
        flags+=("${own[@]}")
    fi
    # New inputs go to the build's corpus; the committed one is only read.
    ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=$leaks$context" \
        "$build/bin/$target" "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" \
            -max_total_time="$seconds" -print_final_stats=1 -detect_leaks="$leaks" "${flags[@]}" \
            -artifact_prefix="$build/findings/$name/" >"$build/$name.log" 2>&1 &
done
wait || true

status=0
printf '%-20s %14s %10s %9s %9s\n' target executions exec/s seconds findings
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    log="$build/$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    findings=$(find "$build/findings/$name" -type f | wc -l)
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    printf '%-20s %14s %10s %9s %9s\n' "$name" "${runs:-?}" "${rate:-?}" "${took:-?}" "$findings"
    if [ "$findings" -gt 0 ] || [ -z "$runs" ]; then
        status=1
        echo "  see $log and $build/findings/$name/"
    fi
done
exit "$status"
