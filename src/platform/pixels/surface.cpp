#include "pixels/surface.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace plimko {

namespace {

constexpr std::align_val_t kCacheLine{64};
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

// A fresh buffer costs a page fault for every page the first time it is
// written, and with 4 KiB pages those faults, not the writing, are most of
// the time it takes to fill an image of a few megapixels (about 0.4 s for
// 64 MiB on our virtual machine, against about 20 ms on 2 MiB pages). So
// buffers of a huge page or more are aligned to one and offered to the
// kernel as huge-page memory; where it declines, nothing changes.
void* allocate_pixel_memory(size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes, kCacheLine);
  void* p = ::operator new (bytes, std::align_val_t{kHugePage});
#ifdef __linux__
  ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

void free_pixel_memory(void* p, size_t bytes) {
  if (bytes < kHugePage)
    ::operator delete(p, kCacheLine);
  else
    ::operator delete (p, std::align_val_t{kHugePage});
}

}  // namespace plimko
