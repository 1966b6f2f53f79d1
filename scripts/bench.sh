#!/usr/bin/env bash
# `make bench`: runs every benchmark program built in the folder given as $1 and prints its figures.
set -euo pipefail
build=${1:-build-bench}
shopt -s nullglob
ran=0
for bench in "$build"/bench/bench_*; do
    [[ -x "$bench" && -f "$bench" ]] || continue
    echo "== $(basename "$bench")"
    "$bench"
    ran=1
done
((ran)) || echo "No benchmarks are built yet."
