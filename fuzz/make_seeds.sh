#!/usr/bin/env bash
# Lays out the fuzz targets' seeds and dictionaries in the build folder, fresh
# each run so that removed test files do not linger (the fuzz.seeds test,
# which every fuzz test needs).
#
#   fuzz/make_seeds.sh BUILD_DIR SOURCE_DIR MAKE_JPEG_SEEDS
set -euo pipefail
build=$1 source=$2 make_jpeg_seeds=$3
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/bmp" "$seeds/png" "$seeds/jpeg" "$seeds/regressions"
find "$source/tests/data/bmpsuite" -name '*.bmp' -exec cp -t "$seeds/bmp" {} +
cp "$source"/tests/data/pngsuite/png/*.png "$seeds/png"
"$make_jpeg_seeds" "$seeds/jpeg"
if [ -d "$source/tests/data/fuzz-regressions" ]; then
  find "$source/tests/data/fuzz-regressions" -type f ! -name '*.md' \
    -exec cp -t "$seeds/regressions" {} +
fi
cat "$source"/fuzz/{bmp,png,jpeg}.dict >"$build/load_image.dict"
cp "$source"/fuzz/{bmp,png,jpeg}.dict "$build"
