#!/usr/bin/env bash
# Zalt's one entry point on a fresh Debian 12 machine (run as root or with sudo).
#   ./build.sh run    install what is missing, build everything, start the program
#   ./build.sh test   install what is missing, build everything, run every test
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-svg-dev qt6-httpserver-dev libqt6websockets6-dev libgl-dev libxcb1-dev
  libicu-dev libboost-dev libjavascriptcoregtk-4.1-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  tzdata locales xvfb poppler-utils
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZALT_WERROR=ON
  cmake --build build -j "$(nproc)"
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
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
