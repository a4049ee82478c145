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

# shellcheck source=scripts/lib/packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

preset_configure() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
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
