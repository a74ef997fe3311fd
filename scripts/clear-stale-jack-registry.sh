#!/usr/bin/env bash
# jackd keeps its servers in a shared-memory registry of eight entries. A server that was
# killed leaves its entry behind, and jackd reclaims such an entry only for a server of the
# same name, so enough of them make every new server fail with "Too many servers already
# active". When no JACK server of this user runs at all, every entry is stale: remove the
# registry (jackd makes a new one) and the segments of the dead servers.
set -euo pipefail
if pgrep -u "$(id -u)" -x 'jackd|jackdbus' >/dev/null; then
    exit 0
fi
find /dev/shm -maxdepth 1 -user "$(id -u)" \( -name 'jack-shm-registry' -o -name 'jack_*' \) \
    -delete 2>/dev/null || true
