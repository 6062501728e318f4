#!/usr/bin/env bash
# The figures only a fresh process shows, timed from outside by a paired timer named in
# ZALT_PAIR_TIMER (runs two commands in turn: medians; quote them with the load printed first):
#  1. start-up: zalt-eval on an empty document against a bare Qt program (qtpaths6 --version);
#  2. the first pass of a fresh process: zalt-eval on the benchmark document against zalt-eval
#     on an empty one; the pass is the difference of the two medians, printed last.
#   bench/process-figures.sh [RUNS]        (default 21 runs of each command; Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
eval_tool=$PWD/build/bin/zalt-eval
document=$PWD/bench/data/mixed-1000.txt
runs=${1:-21}
[[ -x $eval_tool ]] || { echo "build first: $eval_tool is missing" >&2; exit 1; }
timer=${ZALT_PAIR_TIMER:-}
[[ -n $timer ]] && command -v "$timer" >/dev/null || { echo "set ZALT_PAIR_TIMER to the paired timer" >&2; exit 1; }
empty=$(mktemp)
trap 'rm -f "$empty"' EXIT
export LANG=C.UTF-8 TZ=UTC

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo
echo "== start-up: zalt-eval on an empty document (A) against qtpaths6 --version (B)"
"$timer" -n "$runs" --vs "qtpaths6 --version" -- "$eval_tool" --locale en_US "$empty"
echo
echo "== first pass: zalt-eval on the benchmark document (A) against zalt-eval on an empty one (B)"
report=$("$timer" -n "$runs" --vs "$eval_tool --locale en_US $empty" -- "$eval_tool" --locale en_US "$document")
echo "$report"
echo "$report" | awk '
  $1 == "A" && $3 == "s" { a[$2] = $5 }
  $1 == "B" && $3 == "s" { b[$2] = $5 }
  END { printf "first pass of a fresh process (median A - median B): wall %.1f ms, cpu %.1f ms\n",
               1000 * (a["wall"] - b["wall"]), 1000 * (a["cpu"] - b["cpu"]) }'
