#!/usr/bin/env bash
# Benchmark of a long run: places calls in a row on the simulated line of the running program with
# orvanto-call (callers with numbers who ring out, withheld callers who give up, callers who are
# answered and hang up) and reports the program's memory and open descriptors before and after.
# Usage: bench/soak_calls.sh [calls, default 200]
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@" 2>/dev/null
fi

calls=${1:-200}
here=$(cd "$(dirname "$0")" && pwd)
export ORVANTO_SOURCE_DIR=${ORVANTO_SOURCE_DIR:-$here/..}
export ORVANTO_PROGRAM_DIR=${ORVANTO_PROGRAM_DIR:-$here/../build/bin}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "soak benchmark skipped: $tool is not installed"; exit 0; }
done
. "$here/../tests/e2e/lib.sh"
e2e_isolate_home
e2e_start_xvfb 170
prog=$(e2e_program_folder)
# Answered on ring 2 only: a caller who gives up on ring 1 is logged and announced, not answered.
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\rings=2\ndata\\transfer=1\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$prog/orvanto" || { echo "soak benchmark: no main window"; exit 1; }
pid=${e2e_pids[-1]}
sock_ready() { [ -S "$XDG_RUNTIME_DIR/orvanto/line.sock" ]; }
e2e_wait_for 300 sock_ready || { echo "soak benchmark: the simulated line did not open"; exit 1; }

use() { # resident kB, open descriptors
  echo "$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status") kB, $(ls "/proc/$pid/fd" | wc -l) descriptors"
}
# One call of the mix; a call the line refuses (the program still busy with the last one) is placed again.
place() {
  local i=$1 args
  case $((i % 10)) in
    9) args=(--withheld --rings 3 --ring-interval 0.5 --hangup 1) ;; # answered, hangs up during the greeting
    [0-4]) args=(--number "0123$((1000 + i))" --name "Caller $i" --rings 1 --ring-interval 0.2) ;;
    *) args=(--withheld --rings 1 --ring-interval 0.2) ;;
  esac
  for _ in $(seq 120); do
    timeout 120 "$prog/orvanto-call" "${args[@]}" >"$e2e_scratch/call.log" 2>&1 && ! grep -q "busy" "$e2e_scratch/call.log" && return 0
    sleep 1
  done
  return 1
}

for i in 1 2 3 4 5; do place "$i" || true; done # warm-up
fds() { ls "/proc/$pid/fd" | wc -l; }
before=$(use)
fds_before=$(fds)
start=$(date +%s)
failed=0
half=""
for i in $(seq "$calls"); do
  place "$i" || failed=$((failed + 1))
  [ "$i" = $((calls / 2)) ] && half=$(use)
done
took=$(( $(date +%s) - start ))
# The last call's socket and files close once the program is back in standby.
settled() { [ "$(fds)" -le "$fds_before" ]; }
e2e_wait_for 100 settled || true
after=$(use)
echo "soak benchmark: $calls calls in ${took}s ($failed not placed); program before: $before; after $((calls / 2)) calls: $half; after all: $after"
kill -0 "$pid" 2>/dev/null || { echo "soak benchmark: the program ended"; exit 1; }
