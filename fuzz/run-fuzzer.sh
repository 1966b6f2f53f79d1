#!/usr/bin/env bash
# Runs one libFuzzer target for a fixed time with a fixed seed, starting from its seed corpus.
# Usage: run-fuzzer.sh <fuzzer> <seconds> <seed corpus folder>
# An input that fails is kept in the folder the script was started from (crash-..., timeout-...).
set -euo pipefail
fuzzer=$(realpath "$1") seconds=$2 seeds=$(realpath -m "$3")
artifacts=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
[[ -d "$seeds" ]] && cp -r "$seeds"/. "$work/corpus/" 2>/dev/null || true
cd "$work"
status=0
"$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" corpus > log.txt 2>&1 || status=$?
if ((status != 0)); then
    grep -v '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\|INITED\|RELOAD\)' log.txt | tail -n 80
else
    tail -n 6 log.txt
fi
exit "$status"
