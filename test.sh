#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/clear-stale-jack-registry.sh"
cd "${QUINTREL_BUILD_DIR:-$root/build}"
status=0

# The guest suite: the editor on the ALSA sequencer and hidraw, which this machine's kernel
# lacks, in a guest with Debian's kernel. Only on a full run; a chosen set of tests stays on
# this machine. It runs first so that the host suite's summary closes the output.
if [ $# -eq 0 ]; then
    guest=0
    # About a minute on a busy machine; a guest that hangs is cut off long before the CI limit.
    QUINTREL_VM_TIMEOUT="${QUINTREL_VM_TIMEOUT:-300}" "$root/scripts/vm-test.sh" || guest=$?
    case $guest in
    0) echo "Guest suite (scripts/vm-test.sh): passed" ;;
    77) echo "Guest suite (scripts/vm-test.sh): SKIPPED, this machine cannot start the guest" ;;
    *) echo "Guest suite (scripts/vm-test.sh): FAILED"; status=1 ;;
    esac
fi

ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
exit $status
