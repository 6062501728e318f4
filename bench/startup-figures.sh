#!/usr/bin/env bash
# Start-up to the first window: Zalt against a bare Qt window holding a text edit
# (bench/startup/BareWindow.cpp) and SpeedCrunch, another Qt calculator (when installed),
# interleaved round by round, each run with a fresh HOME (Zalt's feeds turned off in it, as README
# says) on a private X server without a window manager (Xvfb) and a private session bus.
# zalt-startup-watch times each run from outside: from just before exec to the first window mapped,
# and the processor time spent by then (all threads; the main thread). For Zalt it also times the
# lines of its start-up trace (QT_LOGGING_RULES=zalt.app.startup.debug=true): the first frame
# painted, and the first frame painted with the document and its results.
#   bench/startup-figures.sh [ROUNDS]      (default 7 rounds; Release build; not run by CI)
# ZALT_BEFORE=FOLDER adds another build of Zalt to the rounds, FOLDER/bin/Zalt with its libraries in
# FOLDER/lib (a build folder, or a copy of build/bin/Zalt and build/lib made before a change).
# Prints the load average before and after, then per program and figure: min, median, max (ms).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build/bin
rounds=${1:-7}
watch=$bin/zalt-startup-watch
for program in "$watch" "$bin/zalt-bare-window" "$bin/Zalt"; do
  [[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is missing" >&2; exit 1; }

# Everything below runs on a session bus of its own, as on a desktop.
if [[ -z ${ZALT_STARTUP_BUS:-} ]] && command -v dbus-run-session >/dev/null; then
  ZALT_STARTUP_BUS=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The X server picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb LANG=C.UTF-8
unset WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME QT_LOGGING_RULES

programs=(bare Zalt)
if [[ -n ${ZALT_BEFORE:-} ]]; then
  [[ -x $ZALT_BEFORE/bin/Zalt ]] || { echo "no $ZALT_BEFORE/bin/Zalt" >&2; exit 1; }
  programs=(bare Zalt-before Zalt)
fi
command -v speedcrunch >/dev/null && programs+=(SpeedCrunch)

# One run of a program with a fresh HOME; appends its figures to $work/<program>.
run() {
  local name=$1 home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -m 700 "$home/runtime"
  mkdir -p "$home/.config/Velmor"
  printf '[General]\nupdateFeedUrl=none\ndevUpdateFeedUrl=none\nnoticeFeedUrl=none\nversionPageUrl=none\ndocumentationUrl=none\nextensionsDocumentationUrl=none\nfeedbackMailbox=none\ngeoNamesUsernames=none\n' \
    >"$home/.config/Velmor/Zalt.conf"
  local -a command
  case $name in
    bare) command=("$watch" -- "$bin/zalt-bare-window") ;;
    SpeedCrunch) command=("$watch" -- speedcrunch) ;;
    Zalt | Zalt-before)
      local program=$bin/Zalt
      command=(env QT_LOGGING_RULES=zalt.app.startup.debug=true)
      if [[ $name == Zalt-before ]]; then
        program=$ZALT_BEFORE/bin/Zalt
        command+=(LD_LIBRARY_PATH=$ZALT_BEFORE/lib)
      fi
      command+=("$watch" --marker "Start-up: first frame painted"
                --marker "Start-up: first frame with the document painted" -- "$program") ;;
  esac
  HOME=$home XDG_RUNTIME_DIR=$home/runtime "${command[@]}" >>"$work/$name" ||
    echo "($name: a run did not finish; its figures show -)" >&2
  rm -rf "$home"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
for ((round = 1; round <= rounds; round++)); do
  for name in "${programs[@]}"; do
    run "$name"
  done
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$rounds rounds, interleaved; milliseconds from exec: min / median / max"

# min / median / max of one key over the runs of one program.
summary() {
  local file=$1 key=$2
  tr ' ' '\n' <"$file" | sed -n "s/^$key=//p" | grep -v '^-$' | sort -n | awk '
    { v[NR] = $1 }
    END { if (NR == 0) { print "-"; exit }
          printf "%.1f / %.1f / %.1f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

printf '%-12s %-24s %-24s %-24s\n' program "first window mapped" "cpu by then, all threads" "cpu by then, main thread"
for name in "${programs[@]}"; do
  printf '%-12s %-24s %-24s %-24s\n' "$name" "$(summary "$work/$name" mapped_ms)" \
    "$(summary "$work/$name" cpu_ms)" "$(summary "$work/$name" main_cpu_ms)"
done
echo
printf '%-12s %-24s %-24s\n' program "first frame painted" "first frame with the document and its results"
for name in "${programs[@]}"; do
  [[ $name == Zalt* ]] || continue
  printf '%-12s %-24s %-24s\n' "$name" "$(summary "$work/$name" marker1_ms)" "$(summary "$work/$name" marker2_ms)"
done
echo
bare=$(tr ' ' '\n' <"$work/bare" | sed -n 's/^mapped_ms=//p' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
zalt=$(tr ' ' '\n' <"$work/Zalt" | sed -n 's/^mapped_ms=//p' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
awk -v z="$zalt" -v b="$bare" 'BEGIN { if (b > 0) printf "Zalt / bare window, first window mapped (medians): %.2f\n", z / b }'
