#!/usr/bin/env bash
# The install for daily use, into a scratch home with a blank in its path: a valid desktop entry that
# names the installed program, the icons and the launchers; the program started by its launcher
# keeps its records in the installed folder; a reinstall is refused while it runs; the records (and a
# caller's own picture in place of a shipped one) survive a reinstall and an uninstall, and the
# uninstall leaves no desktop entry, icon, launcher or shipped file behind.
set -euo pipefail

src=${ORVANTO_SOURCE_DIR:?}
export ORVANTO_BUILD=${ORVANTO_BUILD_DIR:?}
. "$(dirname "$0")/lib.sh"
e2e_on_private_bus "$@"
scratch=$e2e_scratch
e2e_fail_shows=(install.log program.log)

e2e_isolate_home
export HOME="$scratch/the user"
mkdir -p "$HOME"
prog=$HOME/.local/share/orvanto/program
entry=$HOME/.local/share/applications/orvanto.desktop
icons=$HOME/.local/share/icons/hicolor

install_step() { "$src/scripts/install.sh" "$@" >"$scratch/install.log" 2>&1; }
install_step || fail "the install failed"

for f in orvanto orvanto-sip orvanto-call; do [ -x "$prog/$f" ] || fail "$f is not in the program folder"; done
for f in goodmorning.wav default.gif skin/splash.png characters/Zarly.acs digits/0.gif; do
  [ -f "$prog/$f" ] || fail "$f of data/ is not in the program folder"
done
[ "$(readlink -f "$HOME/.local/bin/orvanto")" = "$(readlink -f "$prog/orvanto")" ] || fail "no launcher in ~/.local/bin"
[ -f "$entry" ] || fail "no desktop entry"
[ "$(sed -n 's/^Exec=//p' "$entry")" = "\"$prog/orvanto\"" ] || fail "the entry does not start the installed program: $(grep ^Exec "$entry")"
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] || fail "the desktop entry does not validate: $report"
else
  echo "note: desktop-file-validate is not installed (scripts/deps.sh test installs it)"
fi
for size in 16 22 24 32 48 64 128 256; do
  [ "$(identify -format '%wx%h' "$icons/${size}x$size/apps/orvanto.png")" = "${size}x$size" ] || fail "no $size px icon"
done
shipped=$(cd "$prog" && find . -type f | sort)

# The program from its launcher, on the simulated line: the caller is logged in the installed folder.
e2e_start_xvfb 140
printf '[withheld]\ndata\\modem=0\ndata\\modemname=Orvanto simulated line\ndata\\noagent=True\n' \
  >"$XDG_CONFIG_HOME/orvanto/settings.ini"
e2e_start_program "$HOME/.local/bin/orvanto" || fail "no main window from the installed program"
program=${e2e_pids[-1]}
e2e_wait_for 100 test -S "$XDG_RUNTIME_DIR/orvanto/line.sock" || fail "the simulated line did not open"
timeout 60 "$HOME/.local/bin/orvanto-call" --number 0123456 --rings 2 --ring-interval 1 >"$scratch/call.log" 2>&1 ||
  fail "the call failed: $(cat "$scratch/call.log")"
e2e_wait_for 100 grep -q 0123456 "$prog/calls.txt" 2>/dev/null || fail "the caller is not in the installed calls.txt"

install_step && fail "a reinstall went ahead while the program runs from the folder"
grep -q "Orvanto is running from $prog" "$scratch/install.log" || fail "the refusal does not say why"
kill -TERM "$program"
e2e_wait_for 100 bash -c "! kill -0 $program 2>/dev/null" || fail "the program did not end on SIGTERM"

# The user's records, and a caller's own picture stored over the shipped withheld.gif.
printf '0123456,John Smith\n' >"$prog/directory.ini"
cp "$prog/goodevening.wav" "$prog/1-1-0123456.wav"
cp "$prog/digits/1.gif" "$prog/0123456.gif"
cp "$prog/digits/2.gif" "$prog/withheld.gif"
records=(calls.txt directory.ini 1-1-0123456.wav 0123456.gif withheld.gif)
(cd "$prog" && sha256sum "${records[@]}") >"$scratch/records.sha"
# A file an earlier version shipped and this one does not.
echo old >"$prog/oldprompt.wav"
echo "f $(sha256sum <"$prog/oldprompt.wav" | cut -d' ' -f1) share/orvanto/program/oldprompt.wav" \
  >>"$HOME/.local/share/orvanto/installed-files"

install_step || fail "the reinstall failed"
(cd "$prog" && sha256sum -c --quiet "$scratch/records.sha") || fail "a record changed in the reinstall"
grep -q "Kept your own $prog/withheld.gif" "$scratch/install.log" || fail "the reinstall did not say it kept withheld.gif"
[ ! -e "$prog/oldprompt.wav" ] || fail "the reinstall left a file the new version does not ship"
[ -x "$prog/orvanto" ] && [ -f "$entry" ] || fail "the reinstall lost the program or its entry"

# Ticked "start with the session" in the installed program, and another program's entry beside it.
autostart=$XDG_CONFIG_HOME/autostart
mkdir -p "$autostart"
printf '[Desktop Entry]\nType=Application\nName=Orvanto\nExec="%s/orvanto"\n' "$prog" >"$autostart/Orvanto.desktop"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$autostart/Other.desktop"

install_step --uninstall || fail "the uninstall failed"
[ ! -e "$autostart/Orvanto.desktop" ] || fail "the uninstall left the entry that starts the removed program with the session"
[ -e "$autostart/Other.desktop" ] || fail "the uninstall removed another program's autostart entry"
(cd "$prog" && sha256sum -c --quiet "$scratch/records.sha") || fail "a record changed in the uninstall"
[ ! -e "$entry" ] || fail "the desktop entry is still there"
[ -z "$(find "$icons" -name orvanto.png 2>/dev/null)" ] || fail "an icon is still there"
[ ! -e "$HOME/.local/bin/orvanto" ] && [ ! -L "$HOME/.local/bin/orvanto" ] && [ ! -L "$HOME/.local/bin/orvanto-call" ] ||
  fail "a launcher is still there"
left=$(comm -12 <(echo "$shipped") <(cd "$prog" && find . -type f | sort))
[ "$left" = ./withheld.gif ] || fail "shipped files are still in the program folder: $left"
grep -q "stay in $prog" "$scratch/install.log" || fail "the uninstall does not say where the records stay"

# Installing again picks the records up, the caller's own picture included.
install_step || fail "the install after the uninstall failed"
(cd "$prog" && sha256sum -c --quiet "$scratch/records.sha") || fail "a record changed in the install after the uninstall"
echo PASS
