#!/usr/bin/env bash
# Kills the real program with SIGKILL at random moments while it works on its records, starts it
# again after each kill and checks that every file under its real name is whole (old or new content)
# and that what was left behind does not block later work.
# Usage: test_crash_safety.sh ROUNDS ACTIVITY...   (move: a message played and moved to the old
# store; directory: a contact deleted, so the directory is rewritten; pictures: a caller's picture
# deleted, so the picture list is rewritten; record: a caller's message being recorded on the
# simulated line)
set -euo pipefail

if [ -z "${ORVANTO_E2E_INSIDE_BUS:-}" ]; then
  export ORVANTO_E2E_INSIDE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

rounds=${1:?rounds}
shift
activities=("$@")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
scratch=$e2e_scratch
fail() { echo "FAIL: $*"; tail -20 "$scratch/program.log" 2>/dev/null || true; exit 1; }
command -v sox >/dev/null || { echo "SKIP: sox is needed to make messages"; exit 77; }

e2e_isolate_home
export TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR"
e2e_start_xvfb 150
prog=$(e2e_program_folder)
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\ndata\\rings=1\ndata\\transfer=1\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"

# Records big enough that the work on them takes a while: messages of a few megabytes, and lists
# of some thousand lines.
sox -n -r 8000 -b 16 -c 1 "$scratch/long.wav" synth 180 sine 500 vol 0.3
sox -n -r 8000 -b 16 -c 1 "$scratch/voice.wav" synth 30 sine 600 vol 0.5
seed_messages() {
  local i
  for i in 1 2 3 4; do cp "$scratch/long.wav" "$prog/1-$i-0123$i.wav"; done
}
seed_messages
messages=4
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "0%09d,Contact number %d\r\n", i, i }' >"$prog/directory.ini"
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "0%09d\r\n", i }' >"$prog/piclist.txt"

count_messages() { find "$prog" -maxdepth 1 -regex '.*/[12]-[0-9]+-.*\.wav' | wc -l; }
sock_ready() { [ -S "$XDG_RUNTIME_DIR/orvanto/line.sock" ]; }
program=""
start() {
  "$prog/orvanto" >>"$scratch/program.log" 2>&1 &
  program=$!
  e2e_pids+=($program)
  local main
  main=$(e2e_window_named '^Caller interrogation system$' 300) || fail "no main window after a kill"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  e2e_wait_for 300 sock_ready || fail "the simulated line did not open after a kill"
  # The pages: "MENU" on the strip expands the window.
  local expanded=""
  for _ in 1 2 3; do
    xdotool mousemove $((X + 344)) $((Y + 16)) click 1
    e2e_wait_for 50 e2e_window_at "$main" "$X" "$Y" 410 409 && { expanded=1; break; }
  done
  [ -n "$expanded" ] || fail "the window did not expand"
}
lines_of() { wc -l <"$prog/$1"; }
# The Directory page's first contact selected; "Delete contact" is at $delete_contact.
select_first_contact() {
  xdotool mousemove $((X + 313)) $((Y + 184)) click 1 sleep 0.2 mousemove $((X + 87)) $((Y + 245)) click 1 sleep 0.2
}
delete_contact=(194 223)
delete_first_contact() { select_first_contact; click_at "${delete_contact[@]}"; }
# The Pictures page's number box filled with the first listed number; "Delete associated picture"
# is at $delete_picture.
enter_first_picture() {
  local number
  number=$(head -1 "$prog/piclist.txt" | tr -d '\r\n')
  xdotool mousemove $((X + 182)) $((Y + 184)) click 1 sleep 0.2 mousemove $((X + 212)) $((Y + 279)) click --repeat 3 1 \
    key ctrl+a type "$number"
}
delete_picture=(154 333)
delete_first_picture() { enter_first_picture; click_at "${delete_picture[@]}"; }
# The "Play" label of the strip: the oldest new message is played and moved to the old store.
play_new=(72 152)
click_at() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }
# The click that starts the work goes out in the background, and the kill comes at a random moment
# from then on: before the work, inside it, or after it.
click_and_kill_within() { click_at "$2" "$3" & pause_ms "$(random_ms "$1")"; }
# Milliseconds from 0 to $1, at random.
random_ms() { echo $(( (RANDOM * 32768 + RANDOM) % $1 )); }
pause_ms() { sleep "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))"; }

kills=0 old=0 new=0
for round in $(seq "$rounds"); do
  activity=${activities[$(( (round - 1) % ${#activities[@]} ))]}
  start
  # What the restart put right is whole; then the work of this round, killed at a random moment.
  python3 "$here/check_records.py" "$prog" "$messages" || fail "round $round: records not whole after the restart"
  case $activity in
    move)
      [ "$(find "$prog" -maxdepth 1 -name '1-*.wav' | wc -l)" -gt 0 ] || {
        kill -KILL "$program"; wait "$program" 2>/dev/null || true
        find "$prog" -maxdepth 1 -name '2-*.wav' -delete
        seed_messages
        start
      }
      old_store=$(find "$prog" -maxdepth 1 -name '2-*.wav' | wc -l)
      click_and_kill_within 300 "${play_new[@]}"
      ;;
    directory)
      contacts=$(lines_of directory.ini)
      select_first_contact
      click_and_kill_within 300 "${delete_contact[@]}"
      ;;
    pictures)
      pictures=$(lines_of piclist.txt)
      enter_first_picture
      click_and_kill_within 300 "${delete_picture[@]}"
      ;;
    record)
      # Answered on ring 1; the number, 1 after "nobody available", then the caller talks.
      "$prog/orvanto-call" --withheld --rings 3 --ring-interval 1 --key 4:0123# --key 13:1 --talk 17:"$scratch/voice.wav" \
        >"$scratch/call.log" 2>&1 &
      call=$!
      # Messages of earlier rounds are there already: the one recorded now is the new name.
      earlier=$(ls "$prog" | grep '^1-.*-0123\.wav$' || true)
      recording() { ls -t "$prog" | grep '^1-.*-0123\.wav$' | grep -vxF -e "$earlier" | head -1 | grep .; }
      e2e_wait_for 600 recording >/dev/null || fail "round $round: no message started"
      recorded=$(recording)
      began=$(date +%s%3N)
      pause_ms $((500 + $(random_ms 8000)))
      ;;
    *) fail "unknown activity $activity" ;;
  esac
  kill -KILL "$program"
  wait "$program" 2>/dev/null || true
  kills=$((kills + 1))
  if [ "$activity" = record ]; then
    # Audio reaches the disk as it comes: a kill loses at most about the last second of it.
    elapsed=$(( $(date +%s%3N) - began ))
    audio=$(( $(stat -c %s "$prog/$recorded" 2>/dev/null || echo 44) - 44 ))
    [ "$elapsed" -lt 3000 ] || [ "$audio" -ge $(( (elapsed - 2000) * 16 )) ] ||
      fail "round $round: killed $elapsed ms into a message, $audio bytes of its audio on the disk"
    wait "$call" 2>/dev/null || true
    messages=-1
  fi
  case $activity in
    directory) n=$(lines_of directory.ini)
      [ "$n" = "$contacts" ] || [ "$n" = $((contacts - 1)) ] || fail "round $round: $n contacts after a kill, not $contacts or one less"
      [ "$n" = "$contacts" ] && old=$((old + 1)) || new=$((new + 1)) ;;
    pictures) n=$(lines_of piclist.txt)
      [ "$n" = "$pictures" ] || [ "$n" = $((pictures - 1)) ] || fail "round $round: $n pictures after a kill, not $pictures or one less"
      [ "$n" = "$pictures" ] && old=$((old + 1)) || new=$((new + 1)) ;;
    move) n=$(find "$prog" -maxdepth 1 -name '2-*.wav' | wc -l)
      [ "$n" = "$old_store" ] && old=$((old + 1)) || new=$((new + 1)) ;;
  esac
  [ "$activity" = move ] && [ "$messages" -ge 0 ] && [ "$(count_messages)" != "$messages" ] &&
    fail "round $round: $(count_messages) messages after a kill during a move, not $messages"
done

# A last start: the records are whole, and the work the kills cut short can be done.
start
python3 "$here/check_records.py" "$prog" "$messages" || fail "records not whole after the last restart"
for activity in "${activities[@]}"; do
  case $activity in
    move)
      before=$(find "$prog" -maxdepth 1 -name '2-*.wav' | wc -l)
      [ "$(find "$prog" -maxdepth 1 -name '1-*.wav' | wc -l)" -gt 0 ] || continue
      click_at "${play_new[@]}"
      moved() { [ "$(find "$prog" -maxdepth 1 -name '2-*.wav' | wc -l)" -gt "$before" ]; }
      e2e_wait_for 100 moved || fail "playing a message after the kills did not move it to the old store"
      ;;
    directory)
      before=$(lines_of directory.ini)
      delete_first_contact
      fewer() { [ "$(lines_of "$1")" -lt "$2" ]; }
      e2e_wait_for 100 fewer directory.ini "$before" || fail "deleting a contact after the kills did not rewrite the directory"
      ;;
    pictures)
      before=$(lines_of piclist.txt)
      delete_first_picture
      fewer() { [ "$(lines_of "$1")" -lt "$2" ]; }
      e2e_wait_for 100 fewer piclist.txt "$before" || fail "deleting a picture after the kills did not rewrite the list"
      ;;
    record)
      before=$(find "$prog" -maxdepth 1 -name '1-*.wav' | wc -l)
      timeout 120 "$prog/orvanto-call" --withheld --rings 3 --ring-interval 1 --key 4:0123# --key 13:1 \
        --talk 17:"$scratch/voice.wav" --key 21:5 >"$scratch/call.log" 2>&1 || fail "the last call failed"
      [ "$(find "$prog" -maxdepth 1 -name '1-*.wav' | wc -l)" -gt "$before" ] || fail "no message recorded after the kills"
      ;;
  esac
done
python3 "$here/check_records.py" "$prog" -1 || fail "records not whole after the last work"
leftovers=$(find "$prog" -maxdepth 1 \( -name '.*.new' -o -name 'tempdir.txt' -o -name 'templist.txt' \) | tr '\n' ' ')
# Scratch folders of the runs that were killed: the running program keeps its own, one in each
# of the temporary and runtime folders; those of the killed runs are removed at the next start.
scratch_folders() {
  find "$TMPDIR" -mindepth 1 -maxdepth 1
  find "$XDG_RUNTIME_DIR" -mindepth 1 -maxdepth 1 -type d -name 'orvanto-*'
}
echo "scratch folders in the temporary and runtime folders after $kills kills: $(scratch_folders | wc -l)"
if [ -n "${ORVANTO_CRASH_CHECK_SCRATCH_FOLDERS:-}" ] && [ "$(scratch_folders | wc -l)" -gt 2 ]; then
  fail "scratch folders left by killed runs: $(scratch_folders | tr '\n' ' ')"
fi
echo "$kills kills ($*; $old left the old content, $new the new): every record whole after each restart${leftovers:+; scratch files left: $leftovers}"
echo PASS
