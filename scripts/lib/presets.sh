# shellcheck shell=bash
# Sourced by the scripts that configure and build: CMake through the presets
# of CMakePresets.json, which holds every build folder's configuration.
#
#   preset_configure PRESET [CMAKE_OPTION...]   cmake --preset PRESET, its
#                                               messages but no progress
#   preset_build PRESET [BUILD_OPTION...]       cmake --build --preset PRESET
#   preset_test PRESET [CTEST_OPTION...]        ctest --preset PRESET
#
# Builds and tests run PLIMKO_JOBS jobs at once (scripts/lib/packages.sh).
# PLIMKO_WERROR, when set, goes to every configure: ON makes warnings in the
# project's own code errors, OFF stops that; unset, a build folder keeps what
# it was configured with, but the sanitized preset turns it ON.

# shellcheck source=scripts/lib/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

preset_configure() {
  local preset=$1
  shift
  cmake --preset "$preset" ${PLIMKO_WERROR:+"-DPLIMKO_WERROR=$PLIMKO_WERROR"} "$@" >/dev/null
}

preset_build() {
  local preset=$1
  shift
  cmake --build --preset "$preset" -j "$PLIMKO_JOBS" "$@"
}

preset_test() {
  local preset=$1
  shift
  ctest --preset "$preset" -j "$PLIMKO_JOBS" "$@"
}
