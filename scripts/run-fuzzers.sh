#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a number of seconds each and prints, per target,
# the executions done. Any crash fails the script; the crashing input is left in the crash dir.
set -euo pipefail
dir=$1
seconds=$2
corpus_root=$dir/corpus
crash_root=$dir/crashes
mkdir -p "$corpus_root" "$crash_root"
status=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$corpus_root/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  log=$dir/$name.log
  if ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -max_len=2200000 -rss_limit_mb=4096 \
       -artifact_prefix="$crash_root/$name-" "$corpus_root/$name" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n 1 | grep -Eo '[0-9]+' || echo '?')
    echo "fuzz: $name: $runs executions in ${seconds}s, no crash"
  else
    echo "fuzz: $name: FAILED (see $log)"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
