#!/usr/bin/env bash
# Installs the program for daily use, for this user, or removes it again.
#   scripts/install.sh [--prefix DIR]              build if needed, then install (DIR: ~/.local)
#   scripts/install.sh [--prefix DIR] --uninstall  remove what the install put there
# The program folder is DIR/share/orvanto/program: the program keeps its records (calls, contacts,
# pictures, messages) and its updates there, so a reinstall and an uninstall never touch a file the
# install did not put there, nor one of its files that has changed since (a caller's own picture in
# place of default.gif or withheld.gif).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: $0 [--prefix DIR] [--uninstall]" >&2; exit 1; }
prefix=$HOME/.local
uninstall=0
while [ $# -gt 0 ]; do
  case $1 in
    --prefix) [ $# -ge 2 ] && [ -n "$2" ] || usage; prefix=$2; shift 2 ;;
    --prefix=?*) prefix=${1#--prefix=}; shift ;;
    --uninstall) uninstall=1; shift ;;
    *) usage ;;
  esac
done
prefix=$(realpath -m -- "$prefix")
folder=$prefix/share/orvanto/program
# What the last install put there, one line each: kind (x executable, l link, f file), the file's
# SHA-256 as installed, its path below the prefix.
manifest=$prefix/share/orvanto/installed-files

# Replacing or removing files under a running copy could cut off a message being recorded.
running_copy() {
  local p exe
  for p in /proc/[0-9]*; do
    exe=$(readlink "$p/exe" 2>/dev/null) || continue
    case $exe in "$folder"/*) echo "${p#/proc/}"; return 0 ;; esac
  done
  return 1
}
if pid=$(running_copy); then
  echo "Orvanto is running from $folder (process $pid): end it (Exit in its menu) and run this again." >&2
  exit 1
fi

sha() { sha256sum -- "$1" | cut -d' ' -f1; }
declare -A old_kind=() old_sum=()
if [ -f "$manifest" ]; then
  while read -r kind sum path; do
    if [ -n "$path" ]; then old_kind[$path]=$kind old_sum[$path]=$sum; fi
  done <"$manifest"
fi

# True when $1 (below the prefix) is still as the last install left it, so it is ours to replace or remove.
ours() {
  local path=$1 dst=$prefix/$1
  case ${old_kind[$path]:-} in
    x) [ -f "$dst" ] ;;
    l) [ -L "$dst" ] ;;
    f) [ -f "$dst" ] && [ ! -L "$dst" ] && [ "$(sha "$dst")" = "${old_sum[$path]}" ] ;;
    *) return 1 ;;
  esac
}

# Removes $1 (below the prefix) and the folders it leaves empty, up to the shared ones.
remove() {
  local dir
  rm -f -- "$prefix/$1"
  dir=$(dirname -- "$prefix/$1")
  while [ "$dir" != "$prefix" ]; do
    case $dir in
      "$prefix/bin" | "$prefix/share" | "$prefix/share/applications" | "$prefix/share/icons" | "$prefix/share/icons/hicolor") break ;;
    esac
    rmdir -- "$dir" 2>/dev/null || break
    dir=$(dirname -- "$dir")
  done
}

# The menus and icon themes read their caches when there are any, and the folders when there are none:
# a cache is brought up to date, never made.
refresh_desktop() {
  if command -v update-desktop-database >/dev/null && [ -f "$prefix/share/applications/mimeinfo.cache" ]; then
    update-desktop-database -q "$prefix/share/applications" || true
  fi
  if [ -d "$prefix/share/icons/hicolor" ]; then
    touch "$prefix/share/icons/hicolor"
    if command -v gtk-update-icon-cache >/dev/null && [ -f "$prefix/share/icons/hicolor/icon-theme.cache" ]; then
      gtk-update-icon-cache -q -t -f "$prefix/share/icons/hicolor" || true
    fi
  fi
}

kept=()
if [ "$uninstall" = 1 ]; then
  [ -f "$manifest" ] || { echo "Orvanto is not installed in $prefix (no $manifest)." >&2; exit 1; }
  for path in "${!old_kind[@]}"; do
    if ours "$path"; then remove "$path"
    elif [ -e "$prefix/$path" ]; then kept+=("$path")
    fi
  done
  remove share/orvanto/installed-files
  # The program's own start-with-the-session entry would start a program that is gone.
  autostart=${XDG_CONFIG_HOME:-$HOME/.config}/autostart/Orvanto.desktop
  if [ -f "$autostart" ] && grep -qF -- "$folder/orvanto\"" "$autostart"; then
    rm -f -- "$autostart"
    echo "Removed $autostart: Orvanto no longer starts with the session."
  fi
  refresh_desktop
  echo "Orvanto is uninstalled from $prefix."
  for path in "${kept[@]}"; do echo "Kept $prefix/$path: it has changed since it was installed."; done
  if [ -d "$folder" ]; then
    echo "Your calls, contacts, pictures and messages stay in $folder;"
    echo "installing again with the same prefix picks them up. Delete that folder to remove them too."
  fi
  exit 0
fi

"$here/scripts/deps.sh" run
build=${ORVANTO_BUILD:-$here/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DORVANTO_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target orvanto orvanto-sip orvanto-call

# cmake installs into a stage first; only then is the real prefix changed, file by file, each new
# file written beside its old one and renamed over it.
stage=$(mktemp -d "${TMPDIR:-/tmp}/orvanto-install.XXXXXX")
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --strip >"$stage/cmake.log" ||
  { cat "$stage/cmake.log" >&2; exit 1; }
root=$stage$prefix

declare -A now=()
new_manifest=$stage/installed-files
: >"$new_manifest"
while IFS= read -r -d '' path; do
  src=$root/$path dst=$prefix/$path
  now[$path]=1
  mkdir -p -- "$(dirname -- "$dst")"
  if [ -L "$src" ]; then
    target=$(readlink -- "$src")
    if [ -L "$dst" ] && [ "$(readlink -- "$dst")" = "$target" ]; then :
    elif { [ ! -e "$dst" ] && [ ! -L "$dst" ]; } || ours "$path"; then
      ln -sfn -- "$target" "$dst.orvanto-new" && mv -fT -- "$dst.orvanto-new" "$dst"
    else
      kept+=("$path"); continue
    fi
    echo "l - $path" >>"$new_manifest"
    continue
  fi
  if [ -x "$src" ]; then kind=x mode=0755; else kind=f mode=0644; fi
  if [ -f "$dst" ] && [ ! -L "$dst" ] && cmp -s -- "$src" "$dst"; then :
  elif [ "$kind" = x ] || { [ ! -e "$dst" ] && [ ! -L "$dst" ]; } || ours "$path"; then
    install -m "$mode" -T -- "$src" "$dst.orvanto-new" && mv -fT -- "$dst.orvanto-new" "$dst"
  else
    kept+=("$path"); continue
  fi
  echo "$kind $(sha "$src") $path" >>"$new_manifest"
done < <(cd "$root" && find . \( -type f -o -type l \) -printf '%P\0' | sort -z)

# What the last install put there and this one does not ship any more.
for path in "${!old_kind[@]}"; do
  if [ -z "${now[$path]:-}" ] && ours "$path"; then remove "$path"; fi
done
install -m 0644 -T -- "$new_manifest" "$manifest.orvanto-new" && mv -fT -- "$manifest.orvanto-new" "$manifest"
refresh_desktop

echo "Orvanto is installed in $folder."
for path in "${kept[@]}"; do echo "Kept your own $prefix/$path: the installed version differs from it."; done
case ":$PATH:" in
  *":$prefix/bin:"*) echo "Start it from the applications menu or with: orvanto" ;;
  *) echo "Start it from the applications menu or with: $prefix/bin/orvanto" ;;
esac
