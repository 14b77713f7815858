#!/usr/bin/env bash
# Benchmark of the SIP line on one real call from baresip, in a network namespace of its own.
# Usage: bench/sip_call.sh [seconds of call for the CPU figure, default 30]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ORVANTO_BUILD_DIR=${ORVANTO_BUILD_DIR:-$here/../build}
for tool in baresip python3 ip unshare; do
  command -v "$tool" >/dev/null || { echo "SIP benchmark skipped: $tool is not installed"; exit 0; }
done
unshare -n true 2>/dev/null || { echo "SIP benchmark skipped: cannot make an isolated network namespace"; exit 0; }
exec timeout -k 10 300 unshare -n -- bash -c 'ip link set lo up && exec python3 "$1"/sip_call.py "$2"' _ "$here" "${1:-30}"
