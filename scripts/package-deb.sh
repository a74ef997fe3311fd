#!/usr/bin/env bash
# Builds quintrel-editor_<version>_amd64.deb into the build folder and checks it with lintian.
# dpkg-shlibdeps (dpkg-dev) works out the shared-library dependencies; lintian and dpkg-dev
# are installed when missing. Prints the path of the package on its last line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUINTREL_BUILD_DIR:-$root/build}"

source "$root/scripts/install-missing.sh"

"$root/scripts/install-deps.sh"
install_missing dpkg-dev lintian fakeroot
"$root/scripts/build.sh"

cd "$build"
rm -f quintrel-editor_*.deb
# fakeroot gives the files in the package root as their owner, as dpkg expects.
fakeroot cpack -G DEB -B "$build" >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls "$build"/quintrel-editor_*_amd64.deb)

# Errors fail the build of the package; warnings are shown.
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
echo "$deb"
