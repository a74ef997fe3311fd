#!/usr/bin/env bash
# Renders the editor's main window under a virtual X display (xvfb-run, Mesa's software
# OpenGL) into PNG files for review: <build>/screenshots/main.png, main-connected.png, the
# menus, color-dialog.png (the colour dialog opened from a pad), with-controller.png (the
# window with quintrel-sim on a private JACK server), function-page.png (the function page
# with a filled group, against quintrel-sim), region-knobPanel.png, region-parameterPanel.png,
# region-faderPanel.png, region-padPanel.png and color-dialog-with-controller.png (each
# region, and the colour dialog, filled with a configuration quintrel-sim serves), and
# main-zh.png and menu-helpMenu-zh.png (the window in Chinese), and help-dialog.png,
# firmware-offer.png and firmware-succeeded.png (the firmware update of --demo).
#
# Usage: tests/screenshot.sh [build directory]   (default: $QUINTREL_BUILD_DIR or build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${QUINTREL_BUILD_DIR:-$root/build}}"
out="$build/screenshots"
programs=("$build/bin/tst_MainWindowScene" "$build/bin/tst_SceneWithController"
          "$build/bin/tst_SceneLanguage" "$build/bin/tst_FunctionPageWithController"
          "$build/bin/tst_EditorsWithController" "$build/bin/tst_DemoFirmwareUpdate")
for program in "${programs[@]}"; do
    [ -x "$program" ] || cmake --build "$build" --target "$(basename "$program")"
done
mkdir -p "$out"
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
for program in "${programs[@]}"; do
    env -u QT_QUICK_BACKEND QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" \
        QUINTREL_SCREENSHOT_DIR="$out" \
        xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" "$program"
done
echo "Screenshots in $out"
