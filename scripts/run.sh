#!/usr/bin/env bash
# `make run`: the program's main job, from the build folder given as $1.
# With a display it opens the demo load in the main window. Without one it runs the demo load for
# real on a private X server: the demo order-entry window receives the rows, then what it received
# and the load's report are printed.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/data/demo/orders.qvn"
program="$build/bin/quorvane"
form="$build/bin/qv_order_form"

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$program" "$demo"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "No display: running the demo load $demo"
echo "on a private X server (Xvfb) into the demo order-entry window."
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The form reads commands on standard input; a pipe kept open lets it run until told to quit.
mkfifo "$work/form-in"
"$form" --plain <"$work/form-in" >"$work/orders" 2>"$work/form.log" &
pids+=($!)
exec 4>"$work/form-in"
for _ in $(seq 100); do
    grep -q '^ready' "$work/orders" 2>/dev/null && break
    sleep 0.1
done

set +e
"$program" -AUTO "$demo" 2>"$work/report"
status=$?
set -e
sleep 0.5 # the last keys reach the form
echo quit >&4
exec 4>&-

echo
echo "The order-entry window received:"
grep '^order ' "$work/orders" | sed 's/^/  /' || echo "  (nothing)"
echo
echo "Quorvane's report (exit status $status):"
sed 's/^/  /' "$work/report"
exit "$status"
