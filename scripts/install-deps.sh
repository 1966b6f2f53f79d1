#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# Runs as root on a fresh machine; elsewhere it only reports what is missing.
set -euo pipefail

packages=(
    # toolchain
    cmake ninja-build g++ pkg-config
    # make lint
    clang-tidy
    # fuzzing (libFuzzer ships with clang's runtime)
    clang libclang-rt-14-dev
    # Qt; WebSockets for the browser's DevTools port; Svg to draw the icon's sizes
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev
    # the system keychain for passwords
    qtkeychain-qt6-dev
    # the Script tab's code editor
    libqscintilla2-qt6-dev
    # the X11 desktop backend: XTest input, XInput2 raw-event hooks, XFixes cursor, screen saver,
    # cursor theme images
    libxcb1-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-screensaver0-dev
    libxcursor-dev
    # the recorder translates keys with the current layout group and modifiers
    libxkbcommon-x11-dev libxcb-xkb-dev
    # end-to-end desktop tests: a virtual X server, a window manager, a third-party target, a
    # static and an animated cursor theme, and the keystroke tool the benchmark compares with
    xvfb openbox xterm xcursor-themes adwaita-icon-theme xdotool
    # the recorder's key tests switch the test server's layouts
    x11-xkb-utils
    # Excel Import copies from real spreadsheet programs in its end-to-end tests
    gnumeric libreoffice-calc
    # browser control drives a real Chromium over the DevTools protocol
    chromium
    # scripts run in PHP's command-line interpreter
    php-cli
    # the Swing target of the desktop tests is compiled with javac
    default-jdk-headless
    # the package: its library dependencies, the desktop entry's and the manual page's checks
    dpkg-dev desktop-file-utils man-db
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev python3
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
