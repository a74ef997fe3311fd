#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests and benchmarks), and starts the
# editor; arguments go to the editor (--demo starts the simulated controller as well).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" quintrel-editor quintrel-sim quintrel-cli
exec "${QUINTREL_BUILD_DIR:-$root/build}/bin/quintrel-editor" "$@"
