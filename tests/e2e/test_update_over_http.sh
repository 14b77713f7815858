#!/usr/bin/env bash
# The real program's update check over HTTP: a newer version in the maker's list is offered a
# minute after start-up, Yes fetches the update program and its signature, and the program is
# started only when the configured key signed it. A wrongly signed one is never run.
set -euo pipefail

# The check runs only when the machine is online (a default route on a real interface).
if ! awk 'NR > 1 && $2 == "00000000" && $1 != "lo" { found = 1 } END { exit !found }' /proc/net/route &&
  ! awk '$1 == "00000000000000000000000000000000" && $2 == "00" && $10 != "lo" { found = 1 } END { exit !found }' \
    /proc/net/ipv6_route 2>/dev/null; then
  echo "SKIP: no default route on a non-loopback interface, so the program never checks for updates"
  exit 77
fi

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

build=${ORVANTO_BUILD_DIR:?}
sign=$build/tests/orvanto-sign
. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
bin=$(e2e_program_folder)
log=
fail() {
  echo "FAIL: $*"
  [ -n "$log" ] && { cat "$log/program.log" "$log/http.log" 2>/dev/null || true; }
  exit 1
}
[ -x "$sign" ] || fail "no $sign"

e2e_start_xvfb 140
# Running, not a zombie waiting for us.
alive() { local s; s=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) || return 1; [ "$s" != Z ]; }

# One run of the program against its own maker's site in $1; $2 is good or bad (the signature).
run_case() {
  local name=$1 kind=$2 dir=$scratch/$1
  log=$dir
  local www=$dir/www marker=$dir/update-ran
  mkdir -p "$www/downloads"
  export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
  export XDG_RUNTIME_DIR=$dir/run XDG_CACHE_HOME=$dir/home/.cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanto" && mkdir -m 700 "$XDG_RUNTIME_DIR"

  printf 'orvanto:9.9.9:\r\n' >"$www/versions.txt"
  printf '#!/bin/sh\necho ran >"%s"\n' "$marker" >"$www/downloads/orvantoupdate.exe"
  local key
  key=$("$sign" "$www/downloads/orvantoupdate.exe" "$www/downloads/orvantoupdate.exe.sig") || fail "signing failed"
  # A bad signature: made with another key than the one the program trusts.
  [ "$kind" = bad ] && { "$sign" "$www/downloads/orvantoupdate.exe" "$www/downloads/orvantoupdate.exe.sig" >/dev/null || fail "signing failed"; }

  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$www" >"$dir/http.log" 2>&1 &
  e2e_pids+=($!)
  local port=
  for _ in $(seq 50); do
    port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$dir/http.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "the web server did not start"

  printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\n' >"$XDG_CONFIG_HOME/orvanto/settings.ini"
  printf 'web\\site=http://127.0.0.1:%s\nweb\\downloads=http://127.0.0.1:%s/\nweb\\updatekey=%s\n' \
    "$port" "$port" "$key" >>"$XDG_CONFIG_HOME/orvanto/settings.ini"

  "$bin/orvanto" >"$dir/program.log" 2>&1 &
  local program=$!
  e2e_pids+=($program)
  e2e_window_named '^Caller interrogation system$' 100 >/dev/null || fail "$name: no main window"
  local started=$SECONDS

  # The first tick of the hide timer, a minute after start-up, checks and offers.
  e2e_window_named '^NewVersion$' 900 >/dev/null || fail "$name: no offer of the new version"
  echo "$name: offer after $((SECONDS - started)) s"
  grep -q 'GET /versions.txt' "$dir/http.log" || fail "$name: the version list was not fetched"
  xdotool key Return # Yes is the box's default button

  if [ "$kind" = good ]; then
    # Saved first, with the download window gone; then the box.
    for _ in $(seq 300); do [ -e "$HOME/orvantoupdate.exe" ] && break; sleep 0.1; done
    [ -e "$HOME/orvantoupdate.exe" ] || fail "$name: the update program was not saved"
    e2e_window_named '^Orvanto$' 100 >/dev/null || fail "$name: no box telling the update has downloaded"
    [ ! -e "$marker" ] || fail "$name: the update ran before the box was answered"
    xdotool key Return
    for _ in $(seq 100); do [ -e "$marker" ] && break; sleep 0.1; done
    [ -e "$marker" ] || fail "$name: the signed update program did not run"
    cmp -s "$www/downloads/orvantoupdate.exe" "$HOME/orvantoupdate.exe" || fail "$name: the saved update differs from the served one"
    for _ in $(seq 100); do alive "$program" || break; sleep 0.1; done
    alive "$program" && fail "$name: the program did not close for the update"
  else
    e2e_window_named '^Error!$' 300 >/dev/null || fail "$name: no error box for the badly signed update"
    grep -q 'GET /downloads/orvantoupdate.exe.sig' "$dir/http.log" || fail "$name: the signature was not fetched"
    xdotool key Escape # No: no browser
    sleep 1
    [ ! -e "$marker" ] || fail "$name: a badly signed update program ran"
    [ ! -e "$HOME/orvantoupdate.exe" ] || fail "$name: a badly signed update program was left in the home folder"
    alive "$program" || fail "$name: the program closed after a failed update"
  fi
  grep -q 'GET /downloads/orvantoupdate.exe ' "$dir/http.log" || fail "$name: the update program was not fetched"
  echo "$name: done after $((SECONDS - started)) s"
}

run_case signed good
run_case wrongly-signed bad
echo PASS
