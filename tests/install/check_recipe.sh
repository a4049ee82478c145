#!/usr/bin/env bash
# Runs docs/library.md's "From the sources" recipe as it stands, in a copy of
# the sources with a scratch home, and checks what it promises: that it
# builds with no more than the Debian packages it names (each library and
# header CMake found belongs to one of them), and that the install works as
# check_install.sh checks any install.
#   check_recipe.sh <source dir>
set -euo pipefail

source_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/lib/on-exit.sh
source "$here/../../scripts/lib/on-exit.sh"

fail() {
  echo "check_recipe: $*" >&2
  exit 1
}

# The first sh block after the line that opens the recipe.
recipe=$(awk '/^From the sources, on Debian/ { found = 1; next }
  found && /^```sh$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print }' "$source_dir/docs/library.md")
[[ -n $recipe ]] || fail "docs/library.md has no recipe after 'From the sources, on Debian'"
install_line=$(grep -E '^apt-get install ' <<<"$recipe") || fail "the recipe names no packages"
read -r -a named <<<"${install_line#apt-get install }"
commands=$(grep -vE '^apt-get ' <<<"$recipe")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/plimko-recipe.XXXXXX")
on_exit rm -rf "$scratch"
mkdir -p "$scratch/src" "$scratch/home"
# The tracked files and new ones not ignored: a fresh clone, with today's edits.
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && xargs -0 cp --parents -t "$scratch/src" 2>/dev/null || true)
[[ -f $scratch/src/CMakeLists.txt ]] || fail "could not copy the sources"

(cd "$scratch/src" && HOME=$scratch/home bash -euo pipefail -c "$commands") >"$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; fail "the recipe failed"; }

# Every library the configure found, SDL2's .pc file and the libraries'
# headers, and whose package each is (the link that -l finds belongs to the
# -dev package, not the file it points to).
owner() { dpkg -S "$(readlink -f "$(dirname "$1")")/${1##*/}" 2>/dev/null | cut -d: -f1; }
cache=$scratch/src/build/CMakeCache.txt
cached() { sed -nE "s/^$1:[A-Z]+=(\/.+)\$/\1/p" "$cache"; }
found=("$(cached PNG_LIBRARY_RELEASE)" "$(cached JPEG_LIBRARY_RELEASE)"
  "$(cached ZLIB_LIBRARY_RELEASE)" "$(cached PNG_PNG_INCLUDE_DIR)/png.h"
  "$(cached JPEG_INCLUDE_DIR)/jpeglib.h" "$(cached ZLIB_INCLUDE_DIR)/zlib.h"
  "$(pkg-config --variable=pcfiledir sdl2)/sdl2.pc")
for file in "${found[@]}"; do
  [[ -e $file ]] || fail "configure found no $file"
  package=$(owner "$file")
  [[ -n $package ]] || fail "$file belongs to no package"
  printf '%s\n' "${named[@]}" | grep -qx "$package" ||
    fail "$file comes from $package, which the recipe does not name (it names: ${named[*]})"
done
# Nothing that only the tests or the benchmarks need was looked for.
if grep -qE '^(GTest_DIR|benchmark_DIR|X11_X11_LIB):' "$cache"; then
  fail "the recipe's configure looks for a test or benchmark dependency"
fi

bash "$here/check_install.sh" "$scratch/src/build" RelWithDebInfo "Unix Makefiles" c++ lib include
