// What every decode must leave, checked after each fuzz input. A broken
// invariant traps, so libFuzzer keeps the input as a crash.
#pragma once

#include <cstdint>

#include "core/images/surface.h"

namespace plimko::fuzz {

inline volatile uint64_t pixel_sum_sink = 0;

inline void check_decoded(bool ok, const Surface& s) {
  if (!ok) {
    if (s.width != 0 || s.height != 0 || !s.pixels.empty()) __builtin_trap();
    return;
  }
  if (s.width < 1 || s.width > kMaxImageSide || s.height < 1 || s.height > kMaxImageSide)
    __builtin_trap();
  if (s.pixels.size() != static_cast<size_t>(s.width) * static_cast<size_t>(s.height))
    __builtin_trap();
  // Reading every pixel makes garbage in the surface matter: a set top byte
  // traps here, and the sum keeps the reads from being optimised away.
  uint64_t sum = 0;
  for (uint32_t p : s.pixels) {
    if (p >> 24) __builtin_trap();
    sum += p;
  }
  pixel_sum_sink = sum;
}

}  // namespace plimko::fuzz
