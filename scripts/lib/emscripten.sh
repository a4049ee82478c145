# shellcheck shell=bash
# Sourced by the scripts that run Debian's emscripten (3.1.6): what it needs
# on this machine.
#
#   EMCMAKE_OPTIONS    options for every CMake configure that builds with it
#
# emcc runs its JavaScript tools with whatever node is first on the PATH,
# which need not be Debian's: it finds Debian's acorn only through
# NODE_PATH, and node 20's built-in fetch breaks the JavaScript 3.1.6
# generates when that runs under node. emcmake's own emulator flags are
# refused by node 20, which makes CMake's type-size checks come out wrong, so
# CMake is given emscripten's toolchain file itself, with node alone as the
# emulator.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"
# shellcheck disable=SC2034  # read by the scripts that source this file
EMCMAKE_OPTIONS=(-DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)")
