#!/usr/bin/env bash
# `make run`: the program's main job, from the build folder given as $1.
# With a display it opens the demo load in the main window. Without one it shows the demo load
# as the program reads it (the same file, described as JSON), since a window needs a screen.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/data/demo/orders.qvn"
program="$build/bin/quorvane"

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$program" "$demo"
fi
echo "No display: here is the demo load $demo as Quorvane reads it."
echo "On a desktop, 'make run' opens it in the main window."
"$program" --dump "$demo"
