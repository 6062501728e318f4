#!/usr/bin/env bash
# zalt-eval reads a document as the program does: a file that is not UTF-8 text (another encoding,
# damaged, binary data) is refused with a message and exit status 2, like a missing one, never
# evaluated with replacement characters; UTF-8 text is evaluated.
#   input-test.sh ZALT_EVAL
set -euo pipefail
eval_tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "input-test: $*" >&2
  exit 1
}

printf '5 * 3\n' >"$work/text.txt"
printf 'caf\xe9 5 * 3\n' >"$work/latin1.txt"
printf '5 * 3\n\xe2\x82' >"$work/cut.txt"
printf '5 * 3\0\0\n' >"$work/binary.txt"

out=$("$eval_tool" "$work/text.txt" 2>/dev/null) || fail "UTF-8 text refused"
[[ $out == *'"result": "15"'* ]] || fail "UTF-8 text not evaluated: $out"

expect_refused() { # FILE-OR-STDIN MESSAGE
  local status=0 err
  if [[ $1 == - ]]; then
    err=$("$eval_tool" <"$work/latin1.txt" 2>&1 >"$work/out") || status=$?
  else
    err=$("$eval_tool" "$1" 2>&1 >"$work/out") || status=$?
  fi
  ((status == 2)) || fail "$1: exit status $status, not 2"
  [[ ! -s $work/out ]] || fail "$1: a report was written: $(cat "$work/out")"
  [[ $err == *"$2"* ]] || fail "$1: message \"$err\" does not say \"$2\""
}
expect_refused "$work/latin1.txt" "cannot read $work/latin1.txt: not UTF-8 text"
expect_refused "$work/cut.txt" "cannot read $work/cut.txt: not UTF-8 text"
expect_refused "$work/binary.txt" "cannot read $work/binary.txt: binary data, not text"
expect_refused - "cannot read standard input: not UTF-8 text"
expect_refused "$work/missing.txt" "cannot read $work/missing.txt"
