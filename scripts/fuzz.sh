#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time on its seed corpus.
# Usage: fuzz.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
# Fails when a target crashes, leaks, reports undefined behaviour, runs out of memory or hangs on one input.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}" && pwd)
seconds=${2:-20}
shift $(( $# >= 2 ? 2 : 1 ))
jobs=${ORVANTO_FUZZ_JOBS:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvanto-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets in $build/fuzz (configure with -DORVANTO_FUZZ=ON)" >&2
  exit 1
fi

run_one() {
  local target=$1 name=${1#fuzz_}
  local seeds=$here/tests/fuzz/corpus/$name dir=$work/$target
  mkdir -p "$dir/corpus" "$dir/artifacts"
  # New inputs go to a scratch copy: the tree keeps only its seeds.
  [ -d "$seeds" ] && cp -r "$seeds/." "$dir/corpus/" 2>/dev/null
  local dict=()
  [ -f "$here/tests/fuzz/$name.dict" ] && dict=(-dict="$here/tests/fuzz/$name.dict")
  (cd "$dir" && "$build/fuzz/$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1)
  local rc=$?
  local runs
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
  if [ $rc -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$dir/log"; then
    {
      echo "fuzz: $target FAILED (exit $rc); its log:"
      tail -n 60 "$dir/log"
      for a in "$dir"/artifacts/*; do
        [ -e "$a" ] || continue
        mkdir -p "$build/fuzz/artifacts"
        cp "$a" "$build/fuzz/artifacts/$target-$(basename "$a")"
        echo "fuzz: the input that shows it: $build/fuzz/artifacts/$target-$(basename "$a")"
      done
    } >"$dir/report"
    cat "$dir/report" # one block, so parallel targets do not mix their lines
    return 1
  fi
  echo "fuzz: $target ok (${runs:-?} inputs in ${seconds} s)"
}
export -f run_one
export here build seconds work

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
