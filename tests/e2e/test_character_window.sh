#!/usr/bin/env bash
# The character under Xvfb: it appears beside the window, says "Welcome to Orvanto!" in its
# balloon, and with charhide "True" hides when idle. Screenshots go to the build folder.
set -euo pipefail
build=${ORVANTO_BUILD_DIR:?}
demo=$build/tests/orvanto-character-host
. "$(dirname "$0")/lib.sh"
scratch=$e2e_scratch
e2e_isolate_home
export PULSE_SERVER=unix:$scratch/no-sound-server # speech must work without one
e2e_start_xvfb 90

artifacts=$build/e2e-artifacts
mkdir -p "$artifacts"
# The demo runs until the test has seen what it checks; it is stopped at exit.
"$demo" --set charhide=True --run-ms 120000 >"$scratch/demo.log" 2>&1 &
demo_pid=$!
e2e_pids+=($demo_pid)
e2e_wait_for 300 grep -q "said: Welcome to Orvanto!" "$scratch/demo.log" || { cat "$scratch/demo.log"; echo "no welcome"; exit 1; }

# The stand-in window is at (200, 200), 410 x 174: the character (128 x 128) parks at (617, 246)
# and its balloon sits above it.
count() { # colour fraction in a region: x y w h colour fuzz
  convert "$1" -crop "$4x$5+$2+$3" +repage -fuzz "$7" -fill white -opaque "$6" -fill black +opaque white \
    -format "%[fx:mean]" info:
}
welcome_shown() {
  import -window root "$artifacts/character_welcome.png" || return 1
  green=$(count "$artifacts/character_welcome.png" 617 246 128 128 "rgb(110,200,90)" 25%)
  balloon=$(count "$artifacts/character_welcome.png" 560 130 240 116 "rgb(255,255,225)" 2%)
  left_green=$(count "$artifacts/character_welcome.png" 0 246 190 128 "rgb(110,200,90)" 25%)
  awk -v g="$green" -v b="$balloon" -v l="$left_green" 'BEGIN { exit !(g > 0.15 && b > 0.05 && l < 0.01) }'
}
e2e_wait_for 100 welcome_shown || true
echo "character green $green, balloon $balloon, left of window $left_green"
awk -v g="$green" -v b="$balloon" -v l="$left_green" 'BEGIN { exit !(g > 0.15 && b > 0.05 && l < 0.01) }' \
  || { echo "character or balloon not where expected"; exit 1; }

# Idle: idleTimer hides the character about ten seconds after the welcome, while the demo still runs.
character_hidden() {
  import -window root "$artifacts/character_hidden.png" || return 1
  hidden=$(count "$artifacts/character_hidden.png" 617 246 128 128 "rgb(110,200,90)" 25%)
  awk -v g="$hidden" 'BEGIN { exit !(g < 0.005) }'
}
e2e_wait_for 300 character_hidden || true
echo "after idle: character green $hidden"
kill -0 "$demo_pid" 2>/dev/null || { cat "$scratch/demo.log"; echo "the demo ended before the check"; exit 1; }
awk -v g="$hidden" 'BEGIN { exit !(g < 0.005) }' || { echo "character did not hide"; exit 1; }
grep "startup character step took" "$scratch/demo.log"
echo "ok: screenshots in $artifacts"
