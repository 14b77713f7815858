# Shared by the end-to-end scripts (sourced): a scratch home of their own, processes that are
# stopped at exit, a private X display, and what the user sees of the real program's window.

e2e_scratch=$(mktemp -d)
e2e_pids=()
e2e_cleanup() {
  for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${e2e_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$e2e_scratch"
}
trap e2e_cleanup EXIT

# Home, config, data, cache and runtime folders inside the scratch folder.
e2e_isolate_home() {
  export HOME=$e2e_scratch/home XDG_CONFIG_HOME=$e2e_scratch/home/.config XDG_DATA_HOME=$e2e_scratch/home/.local/share
  export XDG_RUNTIME_DIR=$e2e_scratch/run XDG_CACHE_HOME=$e2e_scratch/home/.cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanto" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
}

# Xvfb on the first free display from $1 (1024x768 at 96 dpi); sets DISPLAY and the xcb platform.
e2e_start_xvfb() {
  local display=${1:-90}
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -dpi 96 >"$e2e_scratch/xvfb.log" 2>&1 &
  e2e_pids+=($!)
  export DISPLAY=:$display QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

# Waits up to $2 tenths of a second for a visible window named $1; prints its id.
e2e_window_named() {
  local id
  for _ in $(seq "$2"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# The colour of the status lamp whose centre is $1 pixels below the top of the main window at $X,$Y.
e2e_lamp_lit='#4CE967'
e2e_lamp() { import -window root -crop 1x1+$((X + 22))+$((Y + $1)) -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}'; }
e2e_lamp_monitoring=29 # "Monitoring line"
e2e_lamp_activity=97   # "Modem activity detected"

# A fresh program folder in the scratch folder (what ships in data/ with the executables beside it),
# so a test's calls, contacts and messages never reach the build's program folder or another test.
e2e_program_folder() {
  local folder=$e2e_scratch/program
  mkdir -p "$folder"
  cp -r "${ORVANTO_SOURCE_DIR:?}/data/." "$folder/"
  cp "${ORVANTO_PROGRAM_DIR:?}/orvanto" "$ORVANTO_PROGRAM_DIR/orvanto-call" "$folder/"
  echo "$folder"
}

# A private PulseAudio server whose default output is the null sink "orvanto_sink" (mono, at rate $1);
# a stream of silence keeps the sink running, so its monitor captures from the first sample.
e2e_start_pulse() {
  local rate=${1:-22050}
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse.sock
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse.sock auth-anonymous=1" \
    --load="module-null-sink sink_name=orvanto_sink rate=$rate channels=1" >"$e2e_scratch/pulse.log" 2>&1 &
  e2e_pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink orvanto_sink
  pacat --playback -d orvanto_sink --format=s16le --rate="$rate" --channels=1 /dev/zero &
  e2e_pids+=($!)
  sleep 0.5
}

# Starts the program $1 (its log in program.log) and waits for its main window; sets X and Y to the
# window's position. Returns non-zero when no main window appears.
e2e_start_program() {
  "$1" >"$e2e_scratch/program.log" 2>&1 &
  e2e_pids+=($!)
  local main
  main=$(e2e_window_named '^Caller interrogation system$' 100) || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
}
