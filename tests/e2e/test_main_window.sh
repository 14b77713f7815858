#!/usr/bin/env bash
# The real program under Xvfb on its own session bus: splash, first-run box, the expanded pages, the
# item source read with gdbus, a second instance ending quietly, exit, and a later run shrunk to the strip.
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

build=${ORVANTO_BUILD_DIR:?}
shots=$build/e2e-screens/main_window
mkdir -p "$shots"
rm -f "$shots"/*.png

. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
program=$(e2e_program_folder)/orvanto
e2e_isolate_home
e2e_start_xvfb 90

fail() { echo "FAIL: $*"; exit 1; }
window_named() { e2e_window_named "$@"; }
geometry() { xdotool getwindowgeometry --shell "$1" | tr '\n' ' '; }
request() { gdbus call --session --dest orvanto.connect --object-path /connect --method orvanto.Dde.Request "$1"; }
shot() { import -window root "$shots/$1.png"; }

# --- first run: splash, then the set-up box, then the main window expanded on "Settings 1"
"$program" >"$scratch/first.log" 2>&1 &
first=$!
e2e_pids+=($first)
splash=$(window_named '^Orvanto$' 150) || fail "no splash window"
shot 01-splash
eval "$(xdotool getwindowgeometry --shell "$splash")"
[ "$WIDTH" = 232 ] && [ "$HEIGHT" = 192 ] || fail "splash is ${WIDTH}x${HEIGHT}"
xdotool search --onlyvisible --name '^Caller interrogation system$' >/dev/null 2>&1 && fail "main window before the splash time"

# The set-up box has the program's title too; it is the window of that name that is not the splash.
setup_box() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Orvanto$' 2>/dev/null || true); do
    [ "$id" = "$splash" ] || { echo "$id"; return 0; }
  done
  return 1
}
box=$(e2e_wait_for 300 setup_box) || fail "no set-up box after the splash"
shot 02-setup-box
xdotool search --onlyvisible --name '^Caller interrogation system$' >/dev/null 2>&1 && fail "main window shown while the set-up box is open"
# Return reaches the box once it has the focus; press it until the box is gone.
main=""
for _ in $(seq 30); do
  xdotool key Return
  main=$(window_named '^Caller interrogation system$' 10) && break
done
[ -n "$main" ] || fail "no main window after the set-up box"
e2e_wait_for 100 e2e_window_at "$main" 13 13 410 409 || true
echo "main window: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$WIDTH" = 410 ] && [ "$HEIGHT" = 409 ] || fail "first run window is ${WIDTH}x${HEIGHT}, not expanded"
[ "$X" = 13 ] && [ "$Y" = 13 ] || fail "window at $X,$Y, not at 200,200 twips"
e2e_wait_for 100 bash -c "! xdotool search --onlyvisible --name '^Orvanto$' >/dev/null 2>&1" || true
xdotool search --onlyvisible --name '^Orvanto$' >/dev/null 2>&1 && fail "splash still shown"
shot 03-settings1
xdotool mousemove 600 600

# --- the item source on the session bus
reply=$(request txt_reccalls) || fail "txt_reccalls could not be read"
[ "$reply" = "('No call data',)" ] || fail "txt_reccalls gave $reply"
reply=$(request Label13)
[ "$reply" = "('New Messages',)" ] || fail "Label13 gave $reply"
reply=$(request txt_vol)
[ "$reply" = "('10',)" ] || fail "txt_vol gave $reply"
if gdbus call --session --dest orvanto.connect --object-path /connect --method orvanto.Dde.Execute x >/dev/null 2>&1; then
  fail "the source accepted a command"
fi

# --- every page, one after the other (Ctrl+Tab inside the tab control)
xdotool mousemove $((X + 60)) $((Y + 250)) click 1
for page in 2 3 4 5 6 7 0; do
  xdotool key ctrl+Tab
  sleep 0.3
  shot "04-page-$page"
done

# --- a second start shows its splash and ends quietly; the running one is untouched
start=$(date +%s)
set +e
timeout 20 "$program" >"$scratch/second.log" 2>&1
second_rc=$?
set -e
took=$(( $(date +%s) - start ))
[ "$second_rc" = 0 ] || fail "second instance ended with $second_rc"
# It shows its splash for the splash's time, then ends (a busy machine may add to that, never take from it).
[ "$took" -ge 2 ] && [ "$took" -le 20 ] || fail "second instance took ${took}s"
kill -0 "$first" 2>/dev/null || fail "the running instance ended"
window_named '^Caller interrogation system$' 10 >/dev/null || fail "the running window went away"

# --- exit through the exit image
xdotool mousemove $((X + 391)) $((Y + 17)) click 1
for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
kill -0 "$first" 2>/dev/null && fail "exit image did not end the program"
wait "$first" || fail "program ended with an error"

# --- a later run (a modem stored) opens shrunk to the strip
settings=$XDG_CONFIG_HOME/orvanto/settings.ini
[ -f "$settings" ] || fail "no settings written"
# QSettings keeps application "withheld" as the INI section, "data\key" inside it.
grep -qi '^data\\zarlyused=1' "$settings" || fail "first start did not mark the character as chosen"
sed -i 's/^\[withheld\]$/[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line/' "$settings"
"$program" >"$scratch/later.log" 2>&1 &
later=$!
e2e_pids+=($later)
main=$(window_named '^Caller interrogation system$' 300) || fail "no main window on the later run"
e2e_wait_for 100 e2e_window_at "$main" 13 13 410 173 || eval "$(xdotool getwindowgeometry --shell "$main")"
echo "later run: ${WIDTH}x${HEIGHT} at $X,$Y"
[ "$WIDTH" = 410 ] && [ "$HEIGHT" = 173 ] || fail "later run window is ${WIDTH}x${HEIGHT}, not the strip"
shot 05-strip
import -window root -crop 410x173+"$X"+"$Y" "$shots/06-strip-only.png"

# A drag on the skin moves the window and stores where it went: 200 twips, then 60 pixels more.
# A bare part of the skin, right of the logo and below the title images.
xdotool mousemove $((X + 380)) $((Y + 80)) mousedown 1 mousemove $((X + 410)) $((Y + 110)) mousemove $((X + 440)) $((Y + 140)) mouseup 1
e2e_wait_for 100 e2e_window_at "$main" 73 73 410 173 || true
[ "$X" = 73 ] && [ "$Y" = 73 ] || fail "drag left the window at $X,$Y"
e2e_wait_for 100 grep -qi '^data\\frmx=1100' "$settings" || fail "frmx not written after the drag: $(grep -i frm "$settings")"
e2e_wait_for 100 grep -qi '^data\\frmy=1100' "$settings" || fail "frmy not written after the drag"

echo "screenshots in $shots"
echo PASS
