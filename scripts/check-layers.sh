#!/usr/bin/env bash
# Fails when a lower layer includes a higher one: nothing in model/, midi/ or firmware/ may
# include from app/ or ui/. Prints each such include as FILE:LINE: TEXT.
#   scripts/check-layers.sh [SOURCE DIR]   (default: this repository)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

lower=(model midi firmware)
higher='app|ui'
found=$(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($higher)/" \
    --include='*.h' --include='*.cpp' -r "${lower[@]}" || true)
if [ -n "$found" ]; then
    echo "includes that point up the layers ($(IFS=,; echo "${lower[*]}") -> ${higher//|/,}):" >&2
    echo "$found" >&2
    exit 1
fi
echo "no include from ${lower[*]} points to app/ or ui/"
