#!/usr/bin/env bash
# The real window stays reachable on a desktop without a notification area: a stored position off
# every screen puts it on the screen, a stored "hide" does not hide it, and the minimise image leaves
# it shown (there would be no icon to bring it back).
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
fail() { echo "FAIL: $*"; cat "$scratch/program.log" 2>/dev/null || true; exit 1; }

e2e_isolate_home
e2e_start_xvfb 160
prog=$(e2e_program_folder)
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\hide=True\ndata\\frmx=-90000\ndata\\frmy=99999999999999999999\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$prog/orvanto" || fail "no main window"
main=$(e2e_window_named '^Caller interrogation system$' 10) || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ "$Y" -ge 0 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "the window is not on the screen"

# Minimise (minimisePicture), then the menu image (menuPicture): once the window has grown, the minimise click
# has been handled, and the window must still be shown.
shrunk=$HEIGHT
xdotool mousemove $((X + 375)) $((Y + 17)) click 1
xdotool mousemove $((X + 344)) $((Y + 17)) click 1
for _ in $(seq 100); do
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$HEIGHT" -gt "$shrunk" ] && break
  sleep 0.1
done
[ "$HEIGHT" -gt "$shrunk" ] || fail "the menu image did not grow the window"
xdotool search --onlyvisible --name '^Caller interrogation system$' >/dev/null || fail "the window was hidden with no way back"
echo PASS
