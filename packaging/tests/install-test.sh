#!/usr/bin/env bash
# Installs the build into a temporary folder (DESTDIR) and checks the installed tree from outside
# the build folder: every installed program and library finds the libraries it needs, Zalt's own
# from the installed tree (never the build folder), and the installed zalt-eval calculates a line.
#   install-test.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install-test: $*" >&2
  exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

programs=("$stage/usr/bin/Zalt" "$stage/usr/bin/zalt-widget" "$stage/usr/bin/zalt-eval")
for program in "${programs[@]}"; do
  [[ -x $program ]] || fail "not installed: ${program#"$stage"}"
done
mapfile -t libraries < <(find "$stage" -name '*.so*' -type f)
((${#libraries[@]})) || fail "no libraries installed"

# The loader's view, with nothing but the run paths to go by.
for file in "${programs[@]}" "${libraries[@]}"; do
  resolved=$(env -u LD_LIBRARY_PATH ldd "$file") || fail "ldd failed on ${file#"$stage"}"
  if grep -q 'not found' <<<"$resolved"; then
    fail "${file#"$stage"} misses libraries: $(grep 'not found' <<<"$resolved" | tr -s ' \t\n' ' ')"
  fi
  # Every one of Zalt's libraries comes from the installed tree.
  while read -r name _ path _; do
    [[ $path == "$stage"/* ]] || fail "${file#"$stage"} loads $name from $path"
  done < <(grep -E '^\s*lib(Platform|ZaltEngine|Docstash|ZaltView|ZaltBridge)\.so' <<<"$resolved" || true)
done

# zalt-eval, started from an unrelated folder on a line of its standard input.
mkdir "$work/elsewhere"
output=$(cd "$work/elsewhere" && printf '2 + 3 * 4\n' | env -u LD_LIBRARY_PATH "$stage/usr/bin/zalt-eval" 2>"$work/eval.err") ||
  fail "the installed zalt-eval failed: $(cat "$work/eval.err")"
grep -q '"text": "2 + 3 \* 4", "result": "14"' <<<"$output" || fail "unexpected output of zalt-eval: $output"
echo "install-test: the installed tree runs outside the build folder"
