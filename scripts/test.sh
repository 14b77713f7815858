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
status=0
echo "--- benchmark: CPU time while the program waits"
"$build/bench/bench_wait_cpu" 10 || echo "benchmark: the wait used more CPU than it should"
echo "--- benchmark: the calls list of a 50,000-line log"
"$build/bench/bench_calls_list" 50000 || echo "benchmark: the calls list filled too slowly"
echo "--- benchmark: one SIP call"
"$here/bench/sip_call.sh" 20 || echo "benchmark: the SIP call benchmark failed"
echo "--- benchmark: one call on the emulated voice modem"
python3 "$here/bench/modem_call.py" 20 || echo "benchmark: the voice-modem benchmark failed"

echo "--- benchmark: 200 calls in a row on the simulated line"
"$here/bench/soak_calls.sh" 200 || echo "benchmark: the soak benchmark failed"

# The unit and virtual-time tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer by clang,
# then every fuzz target on its seeds. Any sanitizer report fails the run, also from a child process.
san=${ORVANTO_SANITIZE_BUILD:-$build-asan}
echo "--- sanitizers: unit and virtual-time tests with AddressSanitizer and UndefinedBehaviorSanitizer"
start=$SECONDS
CC=clang CXX=clang++ cmake -S "$here" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTO_TESTS=ON -DORVANTO_FUZZ=ON >/dev/null
cmake --build "$san"
reports=$(mktemp -d "${TMPDIR:-/tmp}/orvanto-sanitizers.XXXXXX")
(cd "$san" && ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1" \
  UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1" \
  ctest --output-on-failure -j "$(nproc)" -LE "e2e|crash") || status=1
if compgen -G "$reports/*" >/dev/null; then
  echo "sanitizers: reports:"
  cat "$reports"/*
  status=1
fi
rm -rf "$reports"
echo "--- sanitizers took $((SECONDS - start)) s"
echo "--- fuzzing: every target ${ORVANTO_FUZZ_SECONDS:-20} s on its seeds"
start=$SECONDS
"$here/scripts/fuzz.sh" "$san" "${ORVANTO_FUZZ_SECONDS:-20}" || status=1
echo "--- fuzzing took $((SECONDS - start)) s"
exit $status
