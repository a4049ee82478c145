#!/usr/bin/env bash
# Installs a build into a fresh prefix and builds tests/install/main.cpp
# against it, out of the tree: through find_package (headless and SDL
# flavours) and through pkg-config. The headless programs must run clean; the
# SDL one, with no display to reach, must fail in the one expected way.
#   check_install.sh <build dir> <config> <generator> <c++ compiler> <libdir> <includedir>
#                    [extra flags]
set -euo pipefail

build=$1 config=$2 generator=$3 cxx=$4 libdir=$5 includedir=$6
extra_flags=${7:-}  # e.g. the sanitizers the libraries were built with
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/lib/on-exit.sh
source "$here/../../scripts/lib/on-exit.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/plimko-install.XXXXXX")
on_exit rm -rf "$scratch"
prefix=$scratch/prefix

fail() {
  echo "check_install: $*" >&2
  exit 1
}

cmake --install "$build" --config "$config" --prefix "$prefix" >/dev/null

# What a user gets, and nothing more: no internal header may leak.
for file in "$libdir/libplimko_platform.a" "$libdir/libplimko_platform_null.a" \
  "$libdir/cmake/plimko/plimkoConfig.cmake" "$libdir/cmake/plimko/plimkoConfigVersion.cmake" \
  "$libdir/pkgconfig/plimko.pc" "$libdir/pkgconfig/plimko-null.pc"; do
  [[ -f $prefix/$file ]] || fail "$file was not installed"
done
headers=$(cd "$prefix" && find "$includedir" -type f)
[[ $headers == "$includedir/plimko/platform.h" ]] || fail "installed headers are: $headers"

# find_package, both libraries. The package registry is off so that only the
# prefix can answer.
CXXFLAGS=$extra_flags LDFLAGS=$extra_flags cmake -S "$here" -B "$scratch/cmake" -G "$generator" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
found=$(sed -n 's/^plimko_DIR:PATH=//p' "$scratch/cmake/CMakeCache.txt")
[[ $found == "$prefix/$libdir/cmake/plimko" ]] || fail "find_package found plimko in '$found'"
cmake --build "$scratch/cmake" -j2 >/dev/null

mkdir "$scratch/run"
"$scratch/cmake/install_check_null" "$scratch/run" || fail "the find_package build failed its run"
# The header's example ends by itself with no window (in a folder with no
# hero.png, so on its own drawing).
(cd "$scratch/run" && "$scratch/cmake/hello_null") || fail "the header's example failed its run"

# With no display, no Wayland runtime folder and no driver asked for, SDL has
# nothing to try: the program must say so and give up, not crash.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
  "$scratch/cmake/install_check_sdl" "$scratch/run" 2>"$scratch/sdl.err" || status=$?
[[ $status == 2 ]] || fail "the SDL build without a display exited $status: $(cat "$scratch/sdl.err")"
grep -q "cannot open the display: no display" "$scratch/sdl.err" ||
  fail "the SDL build without a display said: $(cat "$scratch/sdl.err")"

# With no pkg-config to find SDL2, the headless component alone still
# configures, and asking for everything fails with the reason.
no_sdl=(-S "$here" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DPKG_CONFIG_EXECUTABLE=/nonexistent)
cmake "${no_sdl[@]}" -B "$scratch/headless" -DHEADLESS_ONLY=ON >/dev/null 2>&1 ||
  fail "find_package(plimko COMPONENTS platform_null) needed SDL2"
if cmake "${no_sdl[@]}" -B "$scratch/no_sdl" >"$scratch/no_sdl.out" 2>&1 ||
  ! grep -q "plimko::platform needs SDL2" "$scratch/no_sdl.out"; then
  fail "find_package(plimko) without SDL2: $(cat "$scratch/no_sdl.out")"
fi

# pkg-config as people type it, without --static: the libraries are static,
# so the plain --libs must bring their dependencies too.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
pc_libdir=$(pkg-config --variable=libdir plimko-null)
[[ $(realpath "$pc_libdir") == "$(realpath "$prefix/$libdir")" ]] ||
  fail "plimko-null.pc points at $pc_libdir"
# shellcheck disable=SC2046,SC2086  # pkg-config's answers are lists of flags
"$cxx" -std=c++20 -Wall -Wextra -Werror $extra_flags $(pkg-config --cflags plimko-null) \
  -c "$here/main.cpp" -o "$scratch/main.o"
# shellcheck disable=SC2046,SC2086
"$cxx" $extra_flags "$scratch/main.o" $(pkg-config --libs plimko-null) -o "$scratch/pc_null"
# shellcheck disable=SC2046,SC2086
"$cxx" $extra_flags "$scratch/main.o" $(pkg-config --libs plimko) -o "$scratch/pc_sdl"
"$scratch/pc_null" "$scratch/run" || fail "the pkg-config build failed its run"
