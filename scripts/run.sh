#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it from its program folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/deps.sh" run
build=${ORVANTO_BUILD:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DORVANTO_TESTS=OFF >/dev/null
cmake --build "$build" --target orvanto orvanto-call orvanto_data
exec "$build/bin/orvanto" "$@"
