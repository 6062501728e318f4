#!/usr/bin/env bash
# Rewrites the expectations of the golden documents from the current engine (benchmark.txt is
# a link to the benchmark document, bench/data/mixed-1000.txt). Review the diff
# (git diff ZaltEngine/tests/golden) before committing: it is the engine's visible behaviour.
#   tools/regenerate-golden.sh [topic ...]
# A topic's <topic>.args holds further zalt-eval options: --precision N, and for documents whose
# results depend on the day, --now ISO-8601 and --tz IANA-ZONE (the engine's clock stands still
# there; the machine's own zone and time play no part then), for documents with currencies,
# --rates FILE and --crypto FILE (rates feed files), and --extensions DIR (a folder of extension
# scripts); files and folders are named relative to the documents folder.
set -euo pipefail
cd "$(dirname "$0")/.."
eval_tool=$PWD/build/bin/zalt-eval
[[ -x $eval_tool ]] || { echo "build first: $eval_tool is missing" >&2; exit 1; }
dir=ZaltEngine/tests/golden/documents
topics=("$@")
if ((${#topics[@]} == 0)); then
  for f in "$dir"/*.txt; do topics+=("$(basename "$f" .txt)"); done
fi
for topic in "${topics[@]}"; do
  args="--locale en_US"
  [[ -f $dir/$topic.args ]] && args="--locale en_US $(cat "$dir/$topic.args")"
  # shellcheck disable=SC2086
  (cd "$dir" && TZ=UTC LANG=C.UTF-8 "$eval_tool" $args "$topic.txt" > "$topic.expected")
  echo "wrote $dir/$topic.expected"
done
