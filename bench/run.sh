#!/usr/bin/env bash
# Builds the project and runs every benchmark, printing their figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh" >/dev/null
bin="${QUINTREL_BUILD_DIR:-$root/build}/bin"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
status=0
for bench in "$bin"/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" || status=1
done
exit $status
