# shellcheck shell=bash
# Sourced by the scripts: what they all share about the machine (Debian 12).
#
#   ensure_packages PACKAGE...
#
# Installs those of the packages that are not installed yet, saying which,
# with apt-get (non-interactive, without recommended packages). Needs root
# for that and refuses clearly without it; fails if apt-get does. The package
# lists are fetched once: scripts started from a script that already did so
# skip it too.
#
# The package groups below are the only place the scripts' Debian packages
# are named; each script installs the groups it needs, e.g.
#
#   ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
#
# PLIMKO_JOBS is how many jobs builds and CTest run at once: the number of
# processors unless it is set already. It is exported, so the scripts one
# script starts use the same.

# The arrays are read by the scripts that source this file.
# shellcheck disable=SC2034

# The libraries the platform links: the window and input, PNG (with zlib) and
# JPEG.
LIBRARY_PACKAGES=(libsdl2-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev)
# What configuring the project needs besides a compiler.
CONFIGURE_PACKAGES=(cmake pkg-config "${LIBRARY_PACKAGES[@]}")
# Configuring and building it with the system's GCC.
BUILD_PACKAGES=(build-essential "${CONFIGURE_PACKAGES[@]}")
# The test programs (GoogleTest) and the benchmarks (Google Benchmark, built
# with PLIMKO_BENCH, which only the default preset and those from it leave on).
TEST_PACKAGES=(libgtest-dev)
BENCH_PACKAGES=(libbenchmark-dev)
# A private virtual X server and xdotool to drive it.
XVFB_PACKAGES=(xvfb xdotool)
# The end-to-end tests on X: the above, xmessage (x11-utils) for a window
# that takes the focus, and a window manager (icewm) for what one changes.
E2E_X_PACKAGES=("${XVFB_PACKAGES[@]}" x11-utils icewm)
# Wayland compositors: weston (with Xwayland, for a desktop session's
# environment), GNOME's mutter and KDE's KWin (fractional scales) nested in
# Xvfb, mutter on a session bus of its own (dbus-run-session); sway
# headless, read back with grim. libdecor's plugin draws an ordinary
# window's title bar where the compositor draws none (weston, GNOME), as on
# a desktop; without it libdecor prints a line.
WAYLAND_PACKAGES=(weston xwayland mutter dbus-daemon kwin-wayland sway grim
  libdecor-0-plugin-1-cairo)
# Every end-to-end test: on X, an xrandr size change (x11-xserver-utils) and
# on Wayland.
E2E_PACKAGES=("${E2E_X_PACKAGES[@]}" x11-xserver-utils "${WAYLAND_PACKAGES[@]}")
# Debian's console fonts: the built-in font's source, and its licence.
FONT_PACKAGES=(console-setup-linux)
# Everything the native build, all of its tests and the demo need.
NATIVE_PACKAGES=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
  "${E2E_PACKAGES[@]}" "${FONT_PACKAGES[@]}")
# The libFuzzer targets: clang with its sanitizer and fuzzer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# scripts/valgrind-session.
VALGRIND_PACKAGES=(valgrind)
# The format check.
FORMAT_PACKAGES=(clang-format)
# The Windows cross build: MinGW-w64, Wine to run what it makes, nasm for
# libjpeg-turbo, dpkg-dev to unpack Debian's sources and googletest for its
# source.
WINDOWS_PACKAGES=(dpkg-dev mingw-w64 wine wine64 nasm googletest)
# The web build: Debian's emscripten (with its clang, binaryen and node), and
# dpkg-dev to unpack Debian's sources of the libraries it compiles.
WEB_BUILD_PACKAGES=(emscripten dpkg-dev cmake make)
# The browser tests (scripts/test-web): Debian's Chromium, driven headless
# by node's own test runner through puppeteer-core (tests/web/package.json);
# nodejs only where no node is installed, npm where it came without.
WEB_TEST_PACKAGES=(chromium)
WEB_TEST_NODE_PACKAGES=(nodejs)
WEB_TEST_NPM_PACKAGES=(npm)
# The browser tests' other engines (PLIMKO_WEB_ENGINES): Firefox ESR, in a
# window on Xvfb with icewm to give it the focus (xdotool activates it), and
# WebKitGTK's WebDriver, which drives its MiniBrowser on Xvfb.
WEB_ENGINE_PACKAGES=(firefox-esr webkit2gtk-driver icewm "${XVFB_PACKAGES[@]}")
# Serving the site by hand: node (any, the machine's own if it has one).
SERVE_PACKAGES=(nodejs)
# Packing the Windows build.
ZIP_PACKAGES=(zip)
# Making the Debian packages (dpkg-shlibdeps for their dependencies) and
# checking them; the test takes screenshots with xwd (x11-apps), builds a
# program against libplimko-dev, and validates the AppStream metainfo
# (appstreamcli) and the desktop entries (desktop-file-validate).
DEB_PACKAGES=(dpkg-dev lintian)
DEB_TEST_PACKAGES=("${DEB_PACKAGES[@]}" "${XVFB_PACKAGES[@]}" x11-apps g++ "${CONFIGURE_PACKAGES[@]}"
  appstream desktop-file-utils)
# The whole-program measurements' helpers, built with g++ against SDL2;
# scripts/measure-program's reads the screen through Xlib, and
# scripts/measure-paths does its arithmetic in python3.
MEASURE_PACKAGES=(g++ pkg-config libsdl2-dev)
MEASURE_PROGRAM_PACKAGES=("${MEASURE_PACKAGES[@]}" libx11-dev xvfb)
MEASURE_PATHS_PACKAGES=("${MEASURE_PACKAGES[@]}" "${XVFB_PACKAGES[@]}" "${WAYLAND_PACKAGES[@]}" python3)
# scripts/measure-latency's helper presses keys and moves the mouse through
# XTest (libxtst-dev) and reads Xvfb's framebuffer file; weston for Wayland.
MEASURE_LATENCY_PACKAGES=("${MEASURE_PACKAGES[@]}" libx11-dev libxtst-dev xvfb weston python3)

PLIMKO_JOBS=${PLIMKO_JOBS:-$(nproc)}
export PLIMKO_JOBS

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "${0##*/}: missing Debian packages: ${missing[*]}" >&2
    echo "${0##*/}: run as root to have them installed, or: apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "${0##*/}: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${PLIMKO_APT_UPDATED:-}" ]; then
    apt-get update -qq || return 1
    export PLIMKO_APT_UPDATED=1
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}
