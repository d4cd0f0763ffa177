#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every libFuzzer target of a fuzz build for a number of seconds each and prints, per target,
# the executions done. The inputs in fuzz/corpus/<target>/ (seeds and the regression cases of
# crashes found earlier) are run first; the corpus grown meanwhile is kept in the build tree.
# Any crash fails the script; the crashing input is left in the crash directory, to be added to
# fuzz/corpus/<target>/ once fixed.
set -euo pipefail
dir=$(cd "$1" && pwd)
seconds=$2
repo=$(cd "$(dirname "$0")/.." && pwd)
corpus_root=$dir/corpus
crash_root=$dir/crashes
mkdir -p "$corpus_root" "$crash_root"
status=0
found=0
for target in "$dir"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  found=$((found + 1))
  name=$(basename "$target")
  mkdir -p "$corpus_root/$name"
  seeds=()
  [ -d "$repo/fuzz/corpus/$name" ] && seeds=("$repo/fuzz/corpus/$name")
  log=$dir/$name.log
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$target" -max_total_time="$seconds" -max_len=2200000 -rss_limit_mb=4096 -timeout=60 \
       -artifact_prefix="$crash_root/$name-" "$corpus_root/$name" "${seeds[@]}" >"$log" 2>&1; then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | tail -n 1 | grep -Eo '[0-9]+' || echo '?')
    cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -n 1 | grep -Eo '[0-9]+' || echo '?')
    echo "fuzz: $name: $runs executions in ${seconds}s, coverage $cov, no crash"
  else
    echo "fuzz: $name: FAILED (see $log)"
    tail -n 30 "$log"
    status=1
  fi
done
if [ "$found" -eq 0 ]; then
  echo "fuzz: no targets in $dir/fuzz" >&2
  exit 1
fi
exit $status
