#!/usr/bin/env bash
# Builds the Debian package and checks it, as CI does after the tests; by hand, from anywhere:
#   packaging/check-package.sh
# 1. ./build.sh package, then lists the package's contents and checks that the programs, the
#    launcher entry, the icon (scalable, and each bitmap at its size) and the metadata are in it,
#    and that its dependencies are run-time packages (JavaScriptCore's and Qt's, no -dev package).
# 2. desktop-file-validate on the launcher entry, appstreamcli on the metadata: no finding at all.
# 3. As root only (CI runs as root): installs the package with apt-get, runs the installed
#    zalt-eval on a line from outside the build folder, starts the program the launcher entry
#    names (offscreen, in a home folder of its own) and ends it, then removes (purges) the package.
#    A zalt package installed before is left alone: the check stops instead.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zalt >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

app_id=com.velmor.Zalt

./build.sh package
debs=(build/package/zalt_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "expected one package in build/package: ${debs[*]}"
deb=$(realpath "${debs[0]}")

echo "== $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | tee "$work/contents"
contents=$(awk '{print $NF}' "$work/contents")
icon_sizes=(16 24 32 48 64 128 256)
required=(
  ./usr/bin/Zalt ./usr/bin/zalt-widget ./usr/bin/zalt-eval
  ./usr/share/applications/$app_id.desktop
  ./usr/share/metainfo/$app_id.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
)
for size in "${icon_sizes[@]}"; do
  required+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${required[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "not in the package: $path"
done

depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6widgets6 libjavascriptcoregtk-4.1-0 tzdata; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
! grep -qE -- '-dev( |,|$)' <<<"$depends" || fail "the package depends on a development package: $depends"

dpkg-deb --extract "$deb" "$work/tree"
for size in "${icon_sizes[@]}"; do
  png=$work/tree/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  file --brief "$png" | grep -q "^PNG image data, $size x $size," || fail "the ${size}x$size icon is $(file --brief "$png")"
done
findings=$(desktop-file-validate "$work/tree/usr/share/applications/$app_id.desktop" 2>&1) ||
  fail "desktop-file-validate: $findings"
[[ -z $findings ]] || fail "desktop-file-validate: $findings"
appstreamcli validate --no-net --strict "$work/tree/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli found faults in the metadata"

if [[ $(id -u) -ne 0 ]]; then
  echo "check-package: not root, so the package is not installed here ($((SECONDS - started)) s)"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Abbrev}' zalt 2>/dev/null | grep -q '^i'; then
  fail "a zalt package is installed already; remove it first (apt-get remove zalt)"
fi

echo "== apt-get install $deb"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb"

# zalt-eval from the installed package, in a folder that has nothing to do with the build.
mkdir "$work/elsewhere"
output=$(cd "$work/elsewhere" && printf '2 + 3 * 4\n' | env -u LD_LIBRARY_PATH zalt-eval 2>"$work/eval.err") ||
  fail "the installed zalt-eval failed: $(cat "$work/eval.err")"
grep -q '"text": "2 + 3 \* 4", "result": "14"' <<<"$output" || fail "unexpected output of zalt-eval: $output"
[[ $(command -v zalt-eval) == /usr/bin/zalt-eval ]] || fail "zalt-eval runs from $(command -v zalt-eval)"

# The program the launcher entry starts: it runs until asked to end, then ends having saved its
# first document. Its own home folder, with the maker's feeds off: nothing leaves the machine.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop | head -n 1)
program=$(command -v "${exec_line%% *}") || fail "the launcher entry's program is not in PATH: $exec_line"
[[ $program == /usr/bin/Zalt ]] || fail "the launcher entry starts $program"
home=$work/home
mkdir -p "$home/.config/Velmor" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
printf '[General]\nupdateFeedUrl=none\ndevUpdateFeedUrl=none\nnoticeFeedUrl=none\n' >"$home/.config/Velmor/Zalt.conf"
(cd "$work/elsewhere" && exec env -u LD_LIBRARY_PATH HOME="$home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
  QT_QPA_PLATFORM=offscreen "$program" >"$work/program.log" 2>&1) &
pid=$!
for _ in $(seq 100); do
  [[ -S $work/runtime/zalt.socket ]] || ! kill -0 "$pid" 2>/dev/null && break
  sleep 0.1
done
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  status=0
  wait "$pid" || status=$?
  fail "the installed program ended by itself (status $status): $(cat "$work/program.log")"
fi
kill -TERM "$pid"
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  fail "the installed program did not end within 10 s of SIGTERM"
fi
status=0
wait "$pid" || status=$?
((status == 0)) || fail "the installed program ended with status $status: $(cat "$work/program.log")"
compgen -G "$home/.local/share/Velmor/Zalt/*.txt" >/dev/null ||
  fail "the installed program saved no document: $(cat "$work/program.log")"

echo "== apt-get purge zalt"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zalt
installed=0
[[ ! -e /usr/bin/zalt-eval && ! -e /usr/share/applications/$app_id.desktop ]] || fail "files are left after removal"
! dpkg-query -W zalt >/dev/null 2>&1 || fail "dpkg still knows the package after the purge"
echo "check-package: the package installs, runs and is removed ($((SECONDS - started)) s)"
