#!/usr/bin/env bash
# `make run`: starts the program's main job from the build folder given as $1.
set -euo pipefail
build=${1:-build}
exec "$build/bin/quorvane" "${@:2}"
