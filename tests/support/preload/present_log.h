// The file count_presents.so writes and the measuring tool
// (bench/program/measure_program.cpp) and the e2e tests read.
#pragma once

#include <cstdint>

inline constexpr const char* kPresentLogVariable = "PLIMKO_PRESENT_LOG";
// Set to N, the program stops itself (SIGSTOP) once its N-th present has
// returned: the screen then holds what that present showed, for as long as
// a test looks.
inline constexpr const char* kStopAfterPresentsVariable = "PLIMKO_TEST_STOP_AFTER_PRESENTS";
inline constexpr int kLoggedPresents = 4;

struct PresentLog {
  uint64_t presents;               // frames presented so far
  int64_t at_ns[kLoggedPresents];  // CLOCK_MONOTONIC of the first ones, on return
  char renderer[32];               // how the first was presented
  // How long each of the first ones took. A window surface's present waits
  // for the X server to take the pixels (XShmPutImage, XSync): for a whole
  // window, the server's own copy of it.
  int64_t took_ns[kLoggedPresents];
  uint64_t whole_window_sends;  // of a window surface (SDL_UpdateWindowSurface)
  uint64_t surfaces_made;       // window surfaces SDL handed out, each counted once
};
