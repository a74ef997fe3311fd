#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/clear-stale-jack-registry.sh"
cd "${QUINTREL_BUILD_DIR:-$root/build}"
exec ctest --output-on-failure --parallel "$(nproc)" "$@"
