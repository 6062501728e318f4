#!/usr/bin/env bash
# Zalt's one entry point on a fresh Debian 12 machine (run as root or with sudo).
#   ./build.sh run     install what is missing, build everything, start the program
#   ./build.sh test    install what is missing, build everything, run every test
#   ./build.sh check   list the packages below that are not installed; fail if there are any
#   ./build.sh format  format the C++ sources in place (.clang-format)
#   ./build.sh format-check   list the C++ sources that are not formatted; fail if there are any
#   ./build.sh package install what is missing, build everything, make the Debian package in build/package
#   ./build.sh sanitize  build the libraries and their tests with AddressSanitizer and
#                      UndefinedBehaviorSanitizer in build-sanitize/, then run those tests
# Once everything is installed, no command calls apt: a rebuild needs neither root nor network.
set -euo pipefail
cd "$(dirname "$0")"

# Debian 12 package names, one a line. Each must be a real package (not a virtual one): the
# check asks dpkg for these very names, so any other name would be "missing" on every run.
PACKAGES=(
  build-essential
  cmake
  ninja-build
  pkg-config
  qt6-base-dev               # Core, Gui, Widgets, Network, PrintSupport, DBus, Concurrent, Test
  qt6-svg-dev
  libxcb1-dev
  libx11-dev                 # a broken connection to the X server ends the program in order
  libxcb-xtest0-dev          # the tests type into the programs on a private X server
  libicu-dev
  libboost-dev
  libjavascriptcoregtk-4.1-dev
  libssl-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  tzdata                     # QTimeZone reads the IANA database
  xvfb                       # the global hot key tests run a private X server
  fonts-dejavu-core          # the view and widget tests lay text out in DejaVu Sans
  poppler-utils              # the printing tests read printed PDFs back with pdftotext
  clang-format               # ./build.sh format and the CI's format check
  librsvg2-bin               # renders the icon's bitmaps at build time
  desktop-file-utils         # the tests and the package check validate desktop entries
  appstream                  # the package check validates the AppStream metadata
  dpkg-dev                   # the package's library dependencies (dpkg-shlibdeps)
  file                       # CPack finds the package's programs and libraries with it
  wamerican                  # English, German, French and Spanish word lists: the engine's
  wngerman                   #   reading test puts every word of them where a label stands
  wfrench
  wspanish
)

# The listed packages that are not installed, one a line; a single dpkg-query, no apt.
missing_packages() {
  local -A installed=()
  local status name
  while read -r status name; do
    [[ $status == ii ]] && installed[$name]=1
  done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>/dev/null || true)
  for name in "${PACKAGES[@]}"; do
    [[ -n ${installed[$name]:-} ]] || echo "$name"
  done
}

install_missing() {
  local missing=()
  mapfile -t missing < <(missing_packages)
  ((${#missing[@]})) || return 0

  local sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # A name apt does not know as a package of its own is a mistake in the list: say which.
  local unknown=() name
  for name in "${missing[@]}"; do
    apt-cache show --no-all-versions "$name" 2>/dev/null | grep '^Package: ' >/dev/null || unknown+=("$name")
  done
  if ((${#unknown[@]})); then
    echo "build.sh: not a Debian 12 package: ${unknown[*]}" >&2
    exit 1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  check
}

check() {
  local missing=()
  mapfile -t missing < <(missing_packages)
  if ((${#missing[@]})); then
    echo "build.sh: not installed: ${missing[*]}" >&2
    return 1
  fi
}

# Every C++ source and header of the project (not the build folder).
cxx_sources() {
  find Platform ZaltEngine Docstash ZaltView ZaltBridge ZaltApp ZaltExtension bench tests tools \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
}

format_check() {
  local unformatted
  unformatted=$(cxx_sources | xargs -0 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*/\1/p' | sort -u)
  if [[ -n $unformatted ]]; then
    echo "build.sh: not formatted (run ./build.sh format):" >&2
    echo "$unformatted" >&2
    return 1
  fi
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZALT_WERROR=ON
  cmake --build build -j "$(nproc)"
}

# The libraries whose tests the sanitizers run, each a folder of the source and the build tree.
SANITIZED=(Platform Docstash ZaltEngine ZaltView ZaltBridge)

# A debug build (assertions on) of the libraries and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a folder of its own; any report fails the test that made it.
sanitize() {
  # The optimiser warns of values it cannot prove set once the sanitizers instrument the code; the
  # warnings are checked by the ordinary build.
  local flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -Wno-maybe-uninitialized"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZALT_WERROR=OFF -DZALT_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
  local targets=() dir
  for dir in "${SANITIZED[@]}"; do targets+=("$dir/all"); done
  cmake --build build-sanitize -j "$(nproc)" --target "${targets[@]}"
  # The first report ends the test; what is reported of other libraries' code is suppressed by name.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/support/ubsan-suppressions.txt}"
  local failed=0
  for dir in "${SANITIZED[@]}"; do
    ctest --test-dir "build-sanitize/$dir" --output-on-failure -j "$(nproc)" || failed=1
  done
  return "$failed"
}

case "${1:-}" in
  run)
    install_missing
    build
    # Passes its own arguments on: ./build.sh run demo
    shift
    exec build/bin/Zalt "$@"
    ;;
  test)
    install_missing
    build
    ctest --test-dir build --output-on-failure -j "$(nproc)"
    ;;
  check)
    check
    ;;
  format)
    install_missing
    cxx_sources | xargs -0 clang-format -i
    ;;
  format-check)
    install_missing
    format_check
    ;;
  sanitize)
    install_missing
    sanitize
    ;;
  package)
    install_missing
    build
    rm -rf build/package
    cpack --config build/CPackConfig.cmake -B build/package
    ;;
  *)
    echo "usage: $0 run|test|check|format|format-check|package|sanitize" >&2
    exit 2
    ;;
esac
