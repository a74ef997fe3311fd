#!/usr/bin/env bash
# Builds quintrel-editor, quintrel-cli and quintrel-sim_<version>_amd64.deb into the build
# folder, checks them with lintian, and builds them a second time to check that the bytes are
# the same. dpkg-shlibdeps (dpkg-dev) works out the shared-library dependencies; lintian and
# dpkg-dev are installed when missing. Prints the paths of the packages, one a line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUINTREL_BUILD_DIR:-$root/build}"

source "$root/scripts/install-missing.sh"

"$root/scripts/install-deps.sh"
install_missing dpkg-dev lintian fakeroot
"$root/scripts/build.sh"

cd "$build"
# The archives' own time stamps too come from the last commit.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
packages() { ls "$build"/quintrel-{editor,cli,sim}_*_amd64.deb; }
build_packages() {
    rm -f "$build"/quintrel-{editor,cli,sim}_*.deb
    # fakeroot gives the files in the package root as their owner, as dpkg expects.
    fakeroot cpack -G DEB -B "$build" >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
}

build_packages
first=$(mktemp -d)
trap 'rm -rf "$first"' EXIT
cp $(packages) "$first"/
# The same tree packed again gives the same bytes: nothing in them depends on the time of
# the build or on the order files are found.
build_packages
for deb in $(packages); do
    cmp "$first/$(basename "$deb")" "$deb" ||
        { echo "$(basename "$deb") differs between two builds" >&2; exit 1; }
done

# What each package holds, and what quintrel-cli pulls in: nothing of a display.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
expect() { # PACKAGE PATH...
    local deb=$1; shift
    for path in "$@"; do
        contents "$deb" | grep -qx "$path" || { echo "$(basename "$deb") lacks $path" >&2; exit 1; }
    done
}
cli=$(ls "$build"/quintrel-cli_*_amd64.deb)
editor=$(ls "$build"/quintrel-editor_*_amd64.deb)
sim=$(ls "$build"/quintrel-sim_*_amd64.deb)
expect "$cli" /usr/bin/quintrel-cli /usr/share/man/man1/quintrel-cli.1.gz \
    /usr/lib/udev/rules.d/70-quintrel-editor.rules /usr/share/doc/quintrel-cli/copyright
expect "$editor" /usr/bin/quintrel-editor /usr/share/man/man1/quintrel-editor.1.gz \
    /usr/share/mime/packages/quintrel-editor.xml /usr/share/applications/quintrel-editor.desktop
expect "$sim" /usr/bin/quintrel-sim /usr/share/man/man1/quintrel-sim.1.gz
if contents "$cli" | grep -q quintrel-editor$; then
    echo "quintrel-cli holds the editor" >&2; exit 1
fi
if dpkg-deb -f "$cli" Depends | grep -Eiq 'libqt5(gui|widgets|quick|qml)|libgl|libx11'; then
    echo "quintrel-cli depends on a display library: $(dpkg-deb -f "$cli" Depends)" >&2; exit 1
fi
dpkg-deb -f "$editor" Depends | grep -q fonts-noto-cjk || { echo "no fonts-noto-cjk" >&2; exit 1; }
dpkg-deb -f "$editor" Suggests | grep -q python3-pyftpdlib || { echo "no pyftpdlib" >&2; exit 1; }
# Each manual page formats without a warning.
pages=$(mktemp -d)
for deb in "$cli" "$editor" "$sim"; do dpkg-deb -x "$deb" "$pages"; done
for page in "$pages"/usr/share/man/man1/*.1.gz; do
    warnings=$(man -l --warnings "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
done
rm -rf "$pages"

# Errors fail the build of the packages; warnings are shown.
lintian --fail-on error --suppress-tags-from-file /dev/null $(packages)
packages
