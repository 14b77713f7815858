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

# Runs the script again ($0 with the arguments given) in a D-Bus session of its own, unless it already
# runs in one. exec skips the EXIT trap, so the scratch folder made here goes first.
e2e_on_private_bus() {
  [ -n "${ORVANTO_E2E_INSIDE_BUS:-}" ] && return 0
  export ORVANTO_E2E_INSIDE_BUS=1
  e2e_cleanup
  trap - EXIT
  exec dbus-run-session -- "$0" "$@"
}

# Runs the script again in a network namespace with only loopback and a D-Bus session of its own, for
# at most $1 seconds; skips (77) when a tool after $1 is missing or no namespace can be made.
e2e_in_private_network() {
  [ -n "${ORVANTO_E2E_INSIDE_NETNS:-}" ] && return 0
  local seconds=$1 tool
  shift
  for tool in "$@" ip unshare dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"; exit 77; }
  done
  unshare -n true 2>/dev/null || { echo "SKIP: cannot make an isolated network namespace here (needs root or user namespaces)"; exit 77; }
  export ORVANTO_E2E_INSIDE_NETNS=1
  e2e_cleanup
  trap - EXIT
  exec timeout -k 10 "$seconds" unshare -n -- bash -c 'ip link set lo up && exec dbus-run-session -- "$0"' "$0"
}

# What fail shows before it ends the test: paths in the scratch folder; a folder is listed, NAME:N
# shows the last N lines of NAME, any other file is shown whole.
e2e_fail_shows=()
fail() {
  echo "FAIL: $*"
  local f
  for f in "${e2e_fail_shows[@]}"; do
    if [ -d "$e2e_scratch/$f" ]; then ls "$e2e_scratch/$f"
    elif [[ $f == *:* ]]; then tail -"${f##*:}" "$e2e_scratch/${f%:*}"
    else cat "$e2e_scratch/$f"
    fi 2>/dev/null || true
  done
  exit 1
}

# Home, config, data, cache and runtime folders inside the scratch folder.
e2e_isolate_home() {
  export HOME=$e2e_scratch/home XDG_CONFIG_HOME=$e2e_scratch/home/.config XDG_DATA_HOME=$e2e_scratch/home/.local/share
  export XDG_RUNTIME_DIR=$e2e_scratch/run XDG_CACHE_HOME=$e2e_scratch/home/.cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/orvanto" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY
}

# What the calling environment may set that changes what the program draws or where: the tests set
# the platform, scale and locale themselves.
e2e_clean_qt_environment() {
  unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
  unset QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME QT_QPA_GENERIC_PLUGINS QT_PLUGIN_PATH QT_DEBUG_PLUGINS
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
}

# Runs the command after $1 every tenth of a second until it succeeds, for up to $1 tenths.
e2e_wait_for() {
  local tenths=$1
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# Waits up to $2 tenths of a second for a line matching $1 in the call's log (call.log).
e2e_wait_call_log() { e2e_wait_for "$2" grep -q "$1" "$e2e_scratch/call.log" 2>/dev/null; }

# Waits up to $2 tenths of a second for the file $1.
e2e_wait_file() { e2e_wait_for "$2" test -e "$1"; }

# Xvfb on a free display from $1 on (1024x768 at 96 dpi); sets DISPLAY and the xcb platform,
# whatever the calling environment set. Returns non-zero when no server answers.
e2e_start_xvfb() {
  local display=$(( ${1:-90} + RANDOM % 200 )) tries xvfb
  e2e_clean_qt_environment
  export QT_QPA_PLATFORM=xcb
  for tries in 1 2 3 4 5; do
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    # -noreset: the server stays up while no client is connected (between a kill and the next start).
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -dpi 96 -noreset >"$e2e_scratch/xvfb.log" 2>&1 &
    xvfb=$!
    e2e_pids+=($xvfb)
    export DISPLAY=:$display
    # Another test on the machine may have taken the same display in between: then this server
    # ends at once, and the one that answers is not ours.
    e2e_wait_for 100 xdotool getdisplaygeometry >/dev/null 2>&1 && kill -0 "$xvfb" 2>/dev/null && return 0
    kill "$xvfb" 2>/dev/null || true
    display=$((display + 1 + RANDOM % 50))
  done
  echo "no X server started" >&2
  return 1
}

# Waits up to $4 tenths of a second for a visible window named $1 of $2 x $3 pixels; prints its id.
e2e_window_sized() {
  local id WIDTH HEIGHT
  for _ in $(seq "$4"); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
      [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# True when window $1 is at $2,$3 and $4 x $5 pixels (sets X, Y, WIDTH and HEIGHT).
e2e_window_at() {
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  [ "$X" = "$2" ] && [ "$Y" = "$3" ] && [ "$WIDTH" = "$4" ] && [ "$HEIGHT" = "$5" ]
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
  cp "${ORVANTO_PROGRAM_DIR:?}/orvanto" "$ORVANTO_PROGRAM_DIR/orvanto-call" "$ORVANTO_PROGRAM_DIR/orvanto-sip" "$folder/"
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
  e2e_wait_for 100 pactl info >/dev/null 2>&1
  pactl set-default-sink orvanto_sink
  pacat --playback -d orvanto_sink --format=s16le --rate="$rate" --channels=1 /dev/zero &
  e2e_pids+=($!)
  e2e_wait_for 100 e2e_sink_running
}
e2e_sink_running() { pactl list short sinks 2>/dev/null | grep orvanto_sink | grep -q RUNNING; }

# Starts the program $1 (its log in program.log) and waits for its main window; sets X and Y to the
# window's position. Returns non-zero when no main window appears.
e2e_start_program() {
  "$1" >"$e2e_scratch/program.log" 2>&1 &
  e2e_pids+=($!)
  local main
  main=$(e2e_window_named '^Caller interrogation system$' 300) || return 1
  eval "$(xdotool getwindowgeometry --shell "$main")"
}

# A scratch home on an X display from $1 on whose stored device is the direct-call SIP line on port
# 5070 (device 1, after the simulated line); each argument after $1 is one more KEY=VALUE setting.
e2e_sip_line_home() {
  local setting
  e2e_isolate_home
  export ORVANTO_SIP_WATCH_NETWORK=0
  e2e_start_xvfb "$1"
  shift
  printf '[direct]\nport=5070\n' >"$XDG_CONFIG_HOME/orvanto/sip.ini"
  {
    printf '[withheld]\ndata\\modem=1\ndata\\modemname=SIP line, direct calls on port 5070\ndata\\noagent=True\n'
    for setting in "$@"; do printf 'data\\%s\n' "$setting"; done
  } >"$XDG_CONFIG_HOME/orvanto/settings.ini"
}
