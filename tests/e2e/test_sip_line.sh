#!/usr/bin/env bash
# The SIP line against a real softphone (baresip) and a real registrar (kamailio), on loopback in a
# network namespace of its own. Skips (exit 77) when the machine cannot isolate the test network.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${ORVANTO_BUILD_DIR:-$here/../../build}
skip() { echo "SKIP: $*"; exit 77; }
for tool in baresip kamailio sox python3 ip unshare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh test installs it)"
done
[ -x "$build/tests/sip_line_driver" ] || { echo "FAIL: $build/tests/sip_line_driver is not built"; exit 1; }
unshare -n true 2>/dev/null || skip "cannot make an isolated network namespace here (needs root or user namespaces)"
export ORVANTO_BUILD_DIR=$build
# Loopback only: nothing reaches or disturbs the machine's own network; the whole run is bounded.
exec timeout -k 10 480 unshare -n -- bash -c 'ip link set lo up && h=$1; shift; exec python3 "$h"/sipline/e2e_sip_line.py "$@"' _ "$here" "$@"
