#!/bin/sh
# Takes the user guide's pictures from the real program: starts a virtual X server (1024x768) on
# a free display, with openbox when it is installed, runs the built qv_guide_screenshots on the
# demo load and a forms recording, and writes data/help/images/*.png. Builds nothing itself.
#
#   scripts/screenshots.sh [BUILD-FOLDER]      (default: build)
#
# The program runs with an empty home of its own, so that no settings of yours appear in the
# pictures and none are changed.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in
/*) ;;
*) build=$root/$build ;;
esac
program=$build/tests/docs/qv_guide_screenshots
images=$root/data/help/images
demo=$root/data/demo/orders.qvn
# The forms playback pictures use a recording of the forms tests.
recording=$root/tests/forms/data/po_three_lines.frp

if [ ! -x "$program" ]; then
    echo "screenshots: $program is missing; build the target qv_guide_screenshots first" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "screenshots: Xvfb is not installed" >&2
    exit 2
fi

work=$(mktemp -d)
xvfb=
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "screenshots: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(tr -d '\n' <"$work/display")
export DISPLAY

mkdir -p "$work/home/.config" "$work/home/.local/share" "$work/home/.cache" "$work/runtime"
chmod 700 "$work/runtime"
if command -v openbox >/dev/null 2>&1; then
    HOME=$work/home openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    sleep 1
fi

mkdir -p "$images"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/runtime \
    "$program" "$images" "$demo" "$recording"

# Smaller files when optipng is installed; the pictures stay the same.
if command -v optipng >/dev/null 2>&1; then
    optipng -quiet -o2 "$images"/*.png
fi
ls -l "$images"
