#!/usr/bin/env bash
# jackd keeps its servers in a shared-memory registry of eight entries. A server that was
# killed leaves its entry behind, and jackd reclaims such an entry only for a server of the
# same name, so enough of them make every new server fail with "Too many servers already
# active". Likewise a client killed while it held the lock of JACK's metadata database
# (jack_db-<uid>) leaves every later client waiting for that lock for good. When no JACK server
# of this user runs at all, all of it is stale: remove the registry and the database (jackd
# and libjack make new ones) and the segments of the dead servers.
set -euo pipefail
# Without pgrep nothing can tell a live server from a dead one: leave everything alone.
command -v pgrep >/dev/null || exit 0
if pgrep -u "$(id -u)" -x 'jackd|jackdbus' >/dev/null; then
    exit 0
fi
find /dev/shm -maxdepth 1 -user "$(id -u)" \( -name 'jack-shm-registry' -o -name 'jack_*' \) \
    -exec rm -rf {} + 2>/dev/null || true
