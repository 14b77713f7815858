#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole test suite.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" test
build=${ORVANTO_BUILD:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DORVANTO_TESTS=ON >/dev/null
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
echo "--- benchmark: CPU time while the program waits"
"$build/bench/bench_wait_cpu" 10 || echo "benchmark: the wait used more CPU than it should"
echo "--- benchmark: one SIP call"
"$here/bench/sip_call.sh" 20 || echo "benchmark: the SIP call benchmark failed"
echo "--- benchmark: 200 calls in a row on the simulated line"
"$here/bench/soak_calls.sh" 200 || echo "benchmark: the soak benchmark failed"
