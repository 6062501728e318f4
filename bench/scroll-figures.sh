#!/usr/bin/env bash
# How long a line brought on screen during a long calculation waits for its current result, in the
# program itself: build/bin/zalt-scroll-bench (the program's composition root and window, its worker
# and extension scripts) on a private X server (Xvfb), on a home of its own with the feeds off.
# A digit is typed at the end of line 1 of a 100,000-line document whose lines read line 1, then
# Ctrl+End 0, 100 or 600 ms later; timed from Ctrl+End to the frame that shows the last line's
# current result. Both documents: every line reads line 1, then one line in seven does.
#   bench/scroll-figures.sh [RUNS] [LINES]      (default 21 runs, 100000 lines; Release build)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$PWD/build/bin/zalt-scroll-bench
runs=${1:-21}
lines=${2:-100000}
[[ -x $bench ]] || { echo "build first: $bench is missing" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (./build.sh check)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server writes its display number once it takes connections.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$work/display")
[[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }

for shape in all some; do
  home=$work/$shape
  mkdir -p "$home/config/Velmor" "$home/run"
  chmod 700 "$home/run"
  printf '[General]\nupdateFeedUrl=none\ndevUpdateFeedUrl=none\nnoticeFeedUrl=none\nversionPageUrl=none\ndocumentationUrl=none\nextensionsDocumentationUrl=none\nfeedbackMailbox=none\ngeoNamesUsernames=none\n' \
    >"$home/config/Velmor/Zalt.conf"
  echo "== $shape"
  env DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" \
    XDG_RUNTIME_DIR="$home/run" LANG=C.UTF-8 QT_LOGGING_RULES='zalt.*=false' \
    "$bench" --runs "$runs" --lines "$lines" --shape "$shape"
  echo
done
