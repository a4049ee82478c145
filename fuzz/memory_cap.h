// While a MemoryCap exists, operator new fails above a fixed size as if
// memory had run out (see memory_cap.cpp for why).
#pragma once

namespace plimko::fuzz {

class MemoryCap {
 public:
  MemoryCap();
  ~MemoryCap();
  MemoryCap(const MemoryCap&) = delete;
  MemoryCap& operator=(const MemoryCap&) = delete;
};

}  // namespace plimko::fuzz
