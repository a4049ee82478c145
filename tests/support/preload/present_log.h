// The file count_presents.so writes and the measuring tool
// (bench/program/measure_program.cpp) and the e2e tests read.
#pragma once

#include <cstdint>

inline constexpr const char* kPresentLogVariable = "PLIMKO_PRESENT_LOG";
inline constexpr int kLoggedPresents = 4;

struct PresentLog {
  uint64_t presents;               // frames presented so far
  int64_t at_ns[kLoggedPresents];  // CLOCK_MONOTONIC of the first ones
  char renderer[32];               // how the first was presented
};
