#!/usr/bin/env bash
# Renders the editor's artwork from its vector sources.
#
#   img/src/<name>.svg            -> img/<name>.png
#   packaging/quintrel-editor.svg -> packaging/quintrel-editor.png (256 px)
#
# Each scene source declares its width and height at twice the size the scene shows
# it (the viewBox is in displayed pixels), so the PNG comes out at 2x without options.
# The PNGs are committed: run this only after changing a drawing. The build never
# needs the renderer.
#
# Usage: scripts/render-artwork.sh [name ...]   (names without .svg; default: all)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

source "$root/scripts/install-missing.sh"
ensure_renderer() {
    command -v rsvg-convert >/dev/null || install_missing librsvg2-bin
}

render() {
    local svg="$1" png="$2"
    shift 2
    rsvg-convert "$@" -o "$png" "$svg"
    echo "rendered ${png#"$root"/} ($(png_size "$png"))"
}

# Width x height from the PNG header, so the script needs nothing beyond coreutils.
png_size() {
    local hex
    hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
    echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

ensure_renderer

if [ $# -gt 0 ]; then
    names=("$@")
else
    names=()
    while IFS= read -r -d '' svg; do
        rel="${svg#"$root/img/src/"}"
        names+=("${rel%.svg}")
    done < <(find "$root/img/src" -name '*.svg' -print0 | sort -z)
    names+=(packaging)
fi

for name in "${names[@]}"; do
    if [ "$name" = packaging ]; then
        render "$root/packaging/quintrel-editor.svg" "$root/packaging/quintrel-editor.png" -w 256 -h 256
        continue
    fi
    src="$root/img/src/$name.svg"
    [ -f "$src" ] || { echo "no drawing $src" >&2; exit 1; }
    mkdir -p "$(dirname "$root/img/$name.png")"
    render "$src" "$root/img/$name.png"
done
