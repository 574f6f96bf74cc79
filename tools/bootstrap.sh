#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quillbox, builds it, and then either starts it or runs every test.
#   tools/bootstrap.sh run    install what is missing, build the program alone, start Quillbox
#   tools/bootstrap.sh test   install what is missing, build everything, run every test
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build=${QUILLBOX_BUILD_DIR:-build}
case "$mode" in
run | test) ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-declarative-dev qt6-svg-dev qt6-image-formats-plugins
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
    libqrencode-dev libtesseract-dev tesseract-ocr-eng
    libxtst-dev libxcb1-dev libxcb-xfixes0-dev libxcb-xtest0-dev libxcb-keysyms1-dev libgl1-mesa-dri
    libxcb-xinput-dev libicu-dev rapidjson-dev libpng-dev
    fonts-dejavu-core fonts-material-design-icons-iconfont
)
test_packages=(libgtest-dev libbenchmark-dev
    xvfb xauth openbox trayer xdotool xclip x11-utils zbar-tools dbus-daemon imagemagick clang
    mousepad xfce4-terminal xterm)

wanted=("${packages[@]}")
[ "$mode" = test ] && wanted+=("${test_packages[@]}")

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -o DPkg::Lock::Timeout=300
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

# Running needs the program and its text-recognition module; the tests and benchmarks are built
# for the tests only.
everything=$([ "$mode" = test ] && echo ON || echo OFF)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLBOX_BUILD_TESTS="$everything" -DQUILLBOX_BUILD_BENCH="$everything"
cmake --build "$build" --parallel

case "$mode" in
run)
    exec "$build/Sources/Clipboard/quillbox"
    ;;
test)
    # Unit tests at full width; the X11 tests each start their own X server, window manager and
    # tray, so they run fewer at a time and get a second try when a timing-bound step loses a race
    # against a busy machine.
    status=0
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 -LE x11 || status=1
    ctest --test-dir "$build" --output-on-failure --parallel 4 --timeout 600 -L x11 \
        --repeat until-pass:2 || status=1
    exit $status
    ;;
esac
