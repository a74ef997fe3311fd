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

# Errors fail the build of the packages; warnings are shown.
lintian --fail-on error --suppress-tags-from-file /dev/null $(packages)
packages
