#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the guest suite (in a QEMU
# guest with Debian's kernel), then the host suite (ctest here). Arguments go to ctest and
# choose tests on this machine only. Exit status 0 when every suite that ran passed, 1 when a
# suite failed, or when the guest suite was skipped on a machine that has qemu while
# QUINTREL_REQUIRE_GUEST=1 (as in CI).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/clear-stale-jack-registry.sh"
cd "${QUINTREL_BUILD_DIR:-$root/build}"
status=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Counts of one ctest run from its printed summary: "P passed, F failed, S skipped".
counts() {
    awk '/tests passed, .* tests failed out of/ { total += $NF; failed += $4 }
         /^\t *[0-9]+ - .*\(Skipped\)$/ { skipped++ }
         END { printf "%d passed, %d failed, %d skipped", total - failed - skipped, failed, skipped }' "$1"
}
skipped_tests() { sed -n 's/^\t *[0-9]* - \(.*\) (Skipped)$/\1/p' "$1" | paste -sd, | sed 's/,/, /g'; }
# Test functions that QtTest skipped inside tests that otherwise ran, with their reasons.
skipped_functions() {
    grep -h '^SKIP   : ' Testing/Temporary/LastTest.log 2>/dev/null |
        grep -v '::initTestCase()' | sed 's/^SKIP   : /    /' | sort -u || true
}

# The guest suite: the editor on the ALSA sequencer and hidraw, which this machine's kernel
# lacks. Only on a full run; a chosen set of tests stays on this machine.
guest_summary="not run (tests were chosen on the command line)"
guest_functions=""
if [ $# -eq 0 ]; then
    guest=0
    # Some three minutes on a busy machine; a guest that hangs is cut off long before the CI
    # limit.
    QUINTREL_VM_TIMEOUT="${QUINTREL_VM_TIMEOUT:-600}" "$root/scripts/vm-test.sh" 2>&1 |
        tee "$logs/guest" || guest=$?
    guest_functions=$(skipped_functions)
    case $guest in
    0) guest_summary="$(counts "$logs/guest")" ;;
    77)
        reason=$(sed -n 's/^vm-test: SKIPPED: //p' "$logs/guest" | tail -n 1)
        guest_summary="SKIPPED: $reason"
        if [ "${QUINTREL_REQUIRE_GUEST:-0}" = 1 ] && command -v qemu-system-x86_64 >/dev/null; then
            guest_summary="FAILED: skipped on a machine that has qemu ($reason)"
            status=1
        fi
        ;;
    *)
        reason=$(sed -n 's/^vm-test: FAILED: //p' "$logs/guest" | tail -n 1)
        guest_summary="FAILED: ${reason:-$(counts "$logs/guest")}"
        status=1
        ;;
    esac
fi

host=0
ctest --output-on-failure --parallel "$(nproc)" "$@" 2>&1 | tee "$logs/host" || host=$?
[ "$host" -eq 0 ] || status=1
host_functions=$(skipped_functions)

echo
echo "Guest suite (scripts/vm-test.sh, in a QEMU guest): $guest_summary"
[ -z "$guest_functions" ] || printf 'Test functions skipped in the guest:\n%s\n' "$guest_functions"
echo "Host suite (ctest on this machine): $(counts "$logs/host")"
skipped=$(skipped_tests "$logs/host")
[ -z "$skipped" ] || echo "Skipped on this machine: $skipped"
[ -z "$host_functions" ] || printf 'Test functions skipped on this machine:\n%s\n' "$host_functions"
if [ "$status" -eq 0 ]; then echo "./test.sh: passed"; else echo "./test.sh: FAILED"; fi
# Both suites together, in the plain form test reports read.
cat "$logs/guest" "$logs/host" 2>/dev/null | counts /dev/stdin | sed 's/^/Total: /'
echo
exit $status
