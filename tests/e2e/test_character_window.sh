#!/usr/bin/env bash
# The character under Xvfb: it appears beside the window, says "Welcome to Orvanto!" in its
# balloon, and with charhide "True" hides when idle. Screenshots go to the build folder.
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
demo=$build/tests/orvanto_character_demo
scratch=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER
export PULSE_SERVER=unix:$scratch/no-sound-server # speech must work without one

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

"$demo" --set charhide=True --run-ms 16000 >"$scratch/demo.log" 2>&1 &
demo_pid=$!
for _ in $(seq 150); do grep -q "said: Welcome to Orvanto!" "$scratch/demo.log" && break; sleep 0.1; done
grep -q "said: Welcome to Orvanto!" "$scratch/demo.log" || { cat "$scratch/demo.log"; echo "no welcome"; exit 1; }
sleep 0.6
artifacts=$build/e2e-artifacts
mkdir -p "$artifacts"
import -window root "$artifacts/character_welcome.png"

# The stand-in window is at (200, 200), 410 x 174: the character (128 x 128) parks at (617, 246)
# and its balloon sits above it.
count() { # colour fraction in a region: x y w h colour fuzz
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$7" -fill white -opaque "$6" -fill black +opaque white \
    -format "%[fx:mean]" info:
}
green=$(count "$artifacts/character_welcome.png" 617 246 128 128 "rgb(110,200,90)" 25%)
balloon=$(count "$artifacts/character_welcome.png" 560 130 240 116 "rgb(255,255,225)" 2%)
left_green=$(count "$artifacts/character_welcome.png" 0 246 190 128 "rgb(110,200,90)" 25%)
echo "character green $green, balloon $balloon, left of window $left_green"
awk -v g="$green" -v b="$balloon" -v l="$left_green" 'BEGIN { exit !(g > 0.15 && b > 0.05 && l < 0.01) }' \
  || { echo "character or balloon not where expected"; exit 1; }

# Idle: Timer3 hides the character about ten seconds after the welcome.
sleep 11
import -window root "$artifacts/character_hidden.png"
hidden=$(count "$artifacts/character_hidden.png" 617 246 128 128 "rgb(110,200,90)" 25%)
echo "after idle: character green $hidden"
awk -v g="$hidden" 'BEGIN { exit !(g < 0.005) }' || { echo "character did not hide"; exit 1; }
wait "$demo_pid" || true
demo_pid=""
grep "startup character step took" "$scratch/demo.log"
echo "ok: screenshots in $artifacts"
