#!/usr/bin/env bash
# The real program's update check over HTTP: a newer version in the maker's list is offered a
# minute after start-up, Yes fetches the update program and its signature, and the program is
# saved executable and started only when the configured key signed it as that version. One signed
# by another key, or signed for another version, is never run; an endless version list is cut off
# and the program's memory stays small.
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
# Waits up to $2 tenths of a second for the command $1 to succeed.
wait_for() { for _ in $(seq "$2"); do eval "$1" && return 0; sleep 0.1; done; eval "$1"; }

# A host whose every answer goes on for ever; it logs when the client cuts it off.
cat >"$scratch/endless.py" <<'PY'
import http.server, socketserver, sys
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
        sent, piece = 0, b"orvanto " * 8192
        try:
            while sent < 1 << 30:
                self.wfile.write(piece)
                sent += len(piece)
        except OSError:
            pass
        sys.stderr.write("cut off after %d bytes\n" % sent)
        sys.stderr.flush()
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
sys.stderr.write("Serving HTTP on 127.0.0.1 port %d\n" % s.server_address[1])
sys.stderr.flush()
s.serve_forever()
PY

# One run of the program against its own maker's site; $1 names it, $2 is its kind:
# good, other-key, other-version (signed by the trusted key, but as an older version), endless-list.
run_case() {
  local name=$1 kind=$2 dir=$scratch/$1
  log=$dir
  local www=$dir/www marker=$dir/update-ran
  mkdir -p "$www/downloads"
  export HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config XDG_DATA_HOME=$dir/home/.local/share
  export XDG_RUNTIME_DIR=$dir/run XDG_CACHE_HOME=$dir/home/.cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanto" && mkdir -m 700 "$XDG_RUNTIME_DIR"

  printf 'other:1.0:\r\norvanto:9.10.0:\r\n' >"$www/versions.txt"
  # Larger than the transport's read buffer, so the download is throttled on the way.
  { printf '#!/bin/sh\necho ran >"%s"\nexit 0\n' "$marker"; head -c 5000000 /dev/zero; } >"$www/downloads/orvantoupdate.exe"
  local key seed exe=$www/downloads/orvantoupdate.exe
  seed=$(od -An -tx1 -N32 /dev/urandom | tr -d ' \n')
  key=$("$sign" --seed "$seed" 9.10.0 "$exe" "$exe.sig") || fail "signing failed"
  case $kind in
    other-key) "$sign" 9.10.0 "$exe" "$exe.sig" >/dev/null || fail "signing failed" ;;
    other-version) "$sign" --seed "$seed" 1.5.0 "$exe" "$exe.sig" >/dev/null || fail "signing failed" ;;
  esac

  if [ "$kind" = endless-list ]; then
    python3 -u "$scratch/endless.py" >"$dir/http.log" 2>&1 &
  else
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$www" >"$dir/http.log" 2>&1 &
  fi
  e2e_pids+=($!)
  local port=
  for _ in $(seq 300); do
    # The server's shell may not have made its log yet.
    port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$dir/http.log" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "the web server did not start"

  printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\n' >"$XDG_CONFIG_HOME/orvanto/settings.ini"
  printf 'web\\site=http://127.0.0.1:%s\nweb\\downloads=http://127.0.0.1:%s/\nweb\\updatekey=%s\n' \
    "$port" "$port" "$key" >>"$XDG_CONFIG_HOME/orvanto/settings.ini"

  # The user's browser, as the desktop's opener finds it outside a desktop session.
  printf '#!/bin/sh\nprintf "%%s|%%s" "$#" "$1" >"%s.part" && mv "%s.part" "%s"\n' \
    "$dir/browser-got" "$dir/browser-got" "$dir/browser-got" >"$dir/browser"
  chmod +x "$dir/browser"
  BROWSER=$dir/browser "$bin/orvanto" >"$dir/program.log" 2>&1 &
  local program=$!
  e2e_pids+=($program)
  e2e_window_named '^Caller interrogation system$' 100 >/dev/null || fail "$name: no main window"
  local started=$SECONDS

  if [ "$kind" = endless-list ]; then
    # The first tick, a minute after start-up, fetches the list; the program cuts it off.
    wait_for "grep -q 'cut off after' '$dir/http.log'" 1200 || fail "$name: the endless version list was never cut off"
    local rss
    rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$program/status")
    echo "$name: $(grep 'cut off after' "$dir/http.log"); peak memory ${rss} kB"
    [ "$rss" -lt 300000 ] || fail "$name: the program grew to ${rss} kB on an endless version list"
    alive "$program" || fail "$name: the program ended on an endless version list"
    e2e_window_named '^NewVersion$' 20 >/dev/null && fail "$name: an offer from an endless list"
    echo "$name: done after $((SECONDS - started)) s"
    return 0
  fi

  # The first tick of the hide timer, a minute after start-up, checks and offers.
  e2e_window_named '^NewVersion$' 1200 >/dev/null || fail "$name: no offer of the new version"
  echo "$name: offer after $((SECONDS - started)) s"
  grep -q 'GET /versions.txt' "$dir/http.log" || fail "$name: the version list was not fetched"
  xdotool key Return # Yes is the box's default button

  if [ "$kind" = good ]; then
    # Saved first, with the download window gone; then the box.
    wait_for "[ -e '$HOME/orvantoupdate.exe' ]" 300 || fail "$name: the update program was not saved"
    e2e_window_named '^Orvanto$' 100 >/dev/null || fail "$name: no box telling the update has downloaded"
    [ -x "$HOME/orvantoupdate.exe" ] || fail "$name: the saved update program is not executable"
    [ -z "$(find "$HOME" -maxdepth 1 -name 'orvantoupdate.exe?*')" ] || fail "$name: a scratch file was left beside the update"
    [ ! -e "$marker" ] || fail "$name: the update ran before the box was answered"
    xdotool key Return
    wait_for "[ -e '$marker' ]" 100 || fail "$name: the signed update program did not run"
    cmp -s "$exe" "$HOME/orvantoupdate.exe" || fail "$name: the saved update differs from the served one"
    wait_for "! alive $program" 100 || fail "$name: the program did not close for the update"
  else
    e2e_window_named '^Error!$' 300 >/dev/null || fail "$name: no error box for the badly signed update"
    grep -q 'GET /downloads/orvantoupdate.exe.sig' "$dir/http.log" || fail "$name: the signature was not fetched"
    if [ "$kind" = other-version ]; then
      # Yes: the product's page opens in the user's browser, through the desktop's opener.
      xdotool key Return
      wait_for "[ -e '$dir/browser-got' ]" 100 || fail "$name: no browser was started for the product's page"
      [ "$(cat "$dir/browser-got")" = "1|https://127.0.0.1:$port/orvanto" ] ||
        fail "$name: the browser got $(cat "$dir/browser-got") instead of the product's page over https"
    else
      xdotool key Escape # No: no browser
    fi
    wait_for "! e2e_window_named '^Error!$' 1 >/dev/null" 100 || fail "$name: the error box stayed"
    [ "$kind" = other-version ] || [ ! -e "$dir/browser-got" ] || fail "$name: a browser was started after No"
    [ ! -e "$marker" ] || fail "$name: a badly signed update program ran"
    [ ! -e "$HOME/orvantoupdate.exe" ] || fail "$name: a badly signed update program was left in the home folder"
    alive "$program" || fail "$name: the program closed after a failed update"
  fi
  grep -q 'GET /downloads/orvantoupdate.exe ' "$dir/http.log" || fail "$name: the update program was not fetched"
  echo "$name: done after $((SECONDS - started)) s"
}

run_case signed good
run_case wrongly-signed other-key
run_case signed-as-older other-version
run_case endless-list endless-list
echo PASS
