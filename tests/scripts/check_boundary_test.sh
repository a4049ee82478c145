#!/usr/bin/env bash
# scripts/check-boundary passes on the tree as it is and fails on each kind
# of crossing, put into a copy of the sources one at a time (a new file in
# window/shared/ that no two layers include is one; emscripten in a web file
# the native tests build, by CMakeLists.txt's list, is another; so are any
# core header on the window side, the core's half of the surface rules
# included, the shared surface type leaning on either side, and the
# platform's insides in a program folder that is new).
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
check=$here/scripts/check-boundary
source "$here/scripts/lib/on-exit.sh"
scratch=$(mktemp -d)
on_exit rm -rf "$scratch"

"$check" "$here" >/dev/null || { echo "FAIL: the tree itself does not pass"; exit 1; }

failures=0
# file to add the line to | the line
while IFS='|' read -r file line; do
  rm -rf "$scratch/src"
  cp -r "$here/src" "$scratch/src"
  cp "$here/CMakeLists.txt" "$scratch/"
  mkdir -p "$(dirname "$scratch/$file")"  # a program folder that is not there yet
  printf '%s\n' "$line" >>"$scratch/$file"
  if out=$("$check" "$scratch" 2>&1); then
    echo "FAIL: not caught: $line in $file"
    failures=$((failures + 1))
  elif ! grep -q "$file" <<<"$out"; then
    echo "FAIL: caught, but the message does not name $file: $out"
    failures=$((failures + 1))
  fi
done <<'CASES'
src/platform/window/sdl/sdl_input.cpp|#include "core/core_state.h"
src/platform/window/sdl/sdl_present.cpp|#include "core/display/changed_rows.h"
src/platform/window/null/null_window.cpp|#include "plimko/platform.h"
src/platform/window/null/null_window.cpp|#include "window/sdl/sdl_state.h"
src/platform/window/shared/retraces.cpp|#include "window/null/null_window.h"
src/platform/core/display/display.cpp|#include "window/shared/placement.h"
src/platform/core/input/input.cpp|#include "window/sdl/sdl_state.h"
src/platform/core/display/display.cpp|#include <SDL.h>
src/platform/window/web/web_input.cpp|#include "window/sdl/sdl_state.h"
src/platform/window/web/web_present.cpp|#include "core/display/pacing.h"
src/platform/window/shared/motion.cpp|#include "window/web/web_state.h"
src/platform/window/shared/key_table.cpp|#include <emscripten/html5.h>
src/platform/window/sdl/sdl_window.cpp|#include <emscripten/emscripten.h>
src/platform/core/display/display.cpp|#include <emscripten.h>
src/app/demo.cpp|#include "core/core_state.h"
src/sheet_viewer/compose.cpp|#include "core/core_state.h"
src/sheet_viewer/viewer.h|#include "window/window.h"
src/sheet_viewer/main.cpp|#include "../platform/core/drawing/sprites.h"
src/sheet_viewer/start_up.cpp|#include "../app/demo_state.h"
src/sheet_viewer/start_up.cpp|#include <core/images/loader.h>
src/sheet_viewer/compose.cpp|#include <SDL.h>
src/sheet_viewer/main.cpp|#include <emscripten/html5.h>
src/app/compose.cpp|#include <sheet_viewer/viewer.h>
src/new_tool/main.cpp|#include "window/null/null_window.h"
src/platform/window/sdl/sdl_present_path.cpp|#include "core/display/pacing.h"
src/platform/window/sdl/sdl_placement.h|#include <emscripten/html5.h>
src/platform/window/sdl/sdl_windows_keys.h|#include "window/null/null_window.h"
src/platform/window/shared/retraces.cpp|#include "window/web/web_state.h"
src/platform/window/shared/key_table.h|#include <SDL.h>
src/platform/window/web/web_present.cpp|#include "window/sdl/sdl_present_path.h"
src/platform/window/web/web_window.cpp|#include <SDL.h>
src/platform/window/shared/one_layer_only.h|#pragma once
src/platform/window/web/web_pacing.cpp|#include <emscripten/emscripten.h>
src/platform/window/web/web_keys.h|#include <emscripten/html5.h>
src/platform/window/window.h|#include "core/images/surface.h"
src/platform/window/null/null_window.h|#include "core/images/surface.h"
src/platform/window/sdl/sdl_placement.h|#include "core/images/surface.h"
src/platform/window/shared/motion.h|#include "core/images/surface.h"
src/platform/pixels/surface.h|#include "core/images/surface.h"
src/platform/pixels/surface.cpp|#include "window/window.h"
src/platform/pixels/surface.h|#include "plimko/platform.h"
src/platform/pixels/surface.cpp|#include <SDL.h>
src/platform/pixels/surface.h|#include <emscripten/html5.h>
CASES
[ "$failures" -eq 0 ] && echo "every crossing caught"
exit "$failures"
