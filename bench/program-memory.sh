#!/usr/bin/env bash
# Memory of the program as shipped over a long document, and the time a quit takes, measured from
# outside under Xvfb (needs Xvfb and xdotool; a Release build in build/). For each document: a fresh
# HOME with the feeds off and the document as its only one; Zalt opens it, loads and calculates it;
# then Ctrl+End, one digit typed, its results; then a second digit and Ctrl+Q at once.
# Prints the peak resident size (VmHWM) once loaded and after the digit, the seconds the quit took
# and whether the saved file holds both digits.
#   bench/program-memory.sh [DOCUMENT...]
# DOCUMENT is lines-5, lines-25, lines-50 (MB of 100-character lines) or short-25, short-50 (MB of
# short assignments, "vK = K * 3"); all five by default. ZALT_DISPLAY picks the display (:57);
# ZALT_WRAPPER a tool to run the program under; ZALT_LOG_DIR a folder to keep the program's log in;
# ZALT_KILL_AT=loaded or =digit kills the program there (what a heap profiler then reports as leaked is
# what the program held at that point).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$PWD/build/bin/Zalt
[[ -x $program ]] || { echo "build first: $program is missing" >&2; exit 1; }
documents=("$@")
[[ ${#documents[@]} -gt 0 ]] || documents=(lines-5 lines-25 lines-50 short-25 short-50)
display=${ZALT_DISPLAY:-:57}
work=$(mktemp -d)
xvfb=
cleanup()
{
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display LANG=C.UTF-8 TZ=UTC

# A document of about `megabytes` MB.
write_document()
{
    local kind=$1 megabytes=$2 file=$3
    local bytes=$((megabytes * 1000 * 1000))
    case $kind in
    lines)
        # A numbered line, a calculation of the benchmark document and a comment: 100 characters.
        awk -v bytes="$bytes" '
          /^#/ || /=/ || NF == 0 { next }
          { calcs[n++] = $0 }
          END {
            split("groceries for the week at the market and fuel for the car paid by card in " \
                  "the evening before the trip north", words, " ")
            for (k = 0; written < bytes; k++) {
              line = "Line " k ": " calcs[k % n] " // "
              for (w = 1; length(line) + length(words[w]) + 1 <= 100; w = w % 20 + 1)
                line = line words[w] " "
              while (length(line) < 100) line = line " "
              print line
              written += 101
            }
          }' bench/data/mixed-1000.txt >"$file"
        ;;
    short)
        awk -v bytes="$bytes" 'BEGIN { for (k = 1; written < bytes; k++) { line = "v" k " = " k " * 3"; print line; written += length(line) + 1 } }' >"$file"
        ;;
    esac
}

# Processor time in clock ticks: of the whole process, and of its calculation thread.
ticks()
{
    awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
worker_ticks()
{
    local task
    for task in /proc/"$1"/task/*; do
        if [[ $(cat "$task/comm" 2>/dev/null) == ZaltWorkerQueue ]]; then
            awk '{ print $14 + $15 }' "$task/stat"
        fi
    done | awk '{ s += $1 } END { print s + 0 }'
}

# Waits until `pid` has been quiet for three seconds in a row: its calculation thread idle, the
# rest next to idle (a long document's window keeps its main thread a little busy, painting).
wait_idle()
{
    local pid=$1 before after worker_before worker_after quiet=0
    before=$(ticks "$pid")
    worker_before=$(worker_ticks "$pid")
    while ((quiet < 3)); do
        sleep 1
        after=$(ticks "$pid")
        worker_after=$(worker_ticks "$pid")
        if ((worker_after == worker_before && after - before <= 20)); then
            quiet=$((quiet + 1))
        else
            quiet=0
        fi
        before=$after
        worker_before=$worker_after
    done
}

peak()
{
    awk '/VmHWM/ { printf "%d", $2 / 1024 }' "/proc/$1/status"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
printf '%-10s %9s %7s %10s %12s %7s %6s\n' document lines load_s loaded_MB after_digit quit_s saved
for name in "${documents[@]}"; do
    home=$work/$name
    mkdir -p "$home/.config/Velmor" "$home/.local/share/Velmor/Zalt"
    printf '[General]\nupdateFeedUrl=none\ndevUpdateFeedUrl=none\nnoticeFeedUrl=none\nversionPageUrl=none\ndocumentationUrl=none\nextensionsDocumentationUrl=none\nfeedbackMailbox=none\ngeoNamesUsernames=none\nhasLaunchedBefore=true\n' \
        >"$home/.config/Velmor/Zalt.conf"
    file=$home/.local/share/Velmor/Zalt/5A1B2C3D-0000-4000-8000-000000000001.txt
    write_document "${name%-*}" "${name#*-}" "$file"
    lines=$(wc -l <"$file")
    started=$(date +%s.%N)
    # A runtime folder of its own: another Zalt running meanwhile (another run, another build) would
    # otherwise take this one's start as a second launch and end it.
    mkdir -m 700 "$home/runtime"
    # ZALT_WRAPPER runs the program under a tool (such as heaptrack -o FILE), as its child.
    HOME=$home XDG_RUNTIME_DIR=$home/runtime ${ZALT_WRAPPER:-} "$program" >"$home/log" 2>&1 &
    pid=$!
    if [[ -n ${ZALT_WRAPPER:-} ]]; then
        while ! child=$(pgrep -P "$pid" -x Zalt); do sleep 0.2; done
        pid=$child
    fi
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -1)
    wait_idle "$pid"
    loaded=$(peak "$pid")
    load=$(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { print e - s - 3 }')
    if [[ ${ZALT_KILL_AT:-} == loaded ]]; then
        kill -KILL "$pid"
        printf '%-10s %9d %7.1f %10d\n' "$name" "$lines" "$load" "$loaded"
        continue
    fi
    # No window manager: the window takes the keys once it has the focus.
    xdotool windowfocus --sync "$window" key ctrl+End
    sleep 0.3
    xdotool type 7
    wait_idle "$pid"
    typed=$(peak "$pid")
    if [[ ${ZALT_KILL_AT:-} == digit ]]; then
        kill -KILL "$pid"
        printf '%-10s %9d %7.1f %10d %12d\n' "$name" "$lines" "$load" "$loaded" "$typed"
        continue
    fi
    xdotool type 8
    start=$(date +%s.%N)
    xdotool key ctrl+q
    while kill -0 "$pid" 2>/dev/null && [[ $(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) != Z ]]; do
        sleep 0.05
    done
    quit=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
    wait "$pid" 2>/dev/null || true
    saved=no
    tail -c 3 "$file" | grep -q 78 && saved=yes
    printf '%-10s %9d %7.1f %10d %12d %7.2f %6s\n' "$name" "$lines" "$load" "$loaded" "$typed" "$quit" "$saved"
    [[ -n ${ZALT_LOG_DIR:-} ]] && cp "$home/log" "$ZALT_LOG_DIR/$name.log"
    rm -rf "$home"
done
