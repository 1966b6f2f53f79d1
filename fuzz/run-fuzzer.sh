#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed time with a fixed seed, starting from its seed corpus.
# Usage: run-fuzzer.sh <fuzzer> <seconds> <seed corpus folder>
set -euo pipefail
fuzzer=$(realpath "$1") seconds=$2 seeds=$(realpath -m "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
[[ -d "$seeds" ]] && cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true
cd "$work"
"$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 corpus 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
