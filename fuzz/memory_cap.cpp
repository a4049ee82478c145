// Makes operator new fail, as if memory had run out, above a fixed size while
// a decoder runs (libFuzzer's own buffers are larger).
//
// A few header bytes can declare a 16384x16384 image, and filling its 1 GiB
// surface black takes seconds under ASan. Left alone, such inputs came to
// fill the corpus and took most of the fuzzing time; capped, they take the
// decoders' out-of-memory path instead, which the fuzzers then check too.
// The cap still admits a 1024x1024 or a full-width 16384x64 surface; the unit
// tests take each decoder to its largest sides.
#include "memory_cap.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kCap = std::size_t{4} << 20;
bool g_capped = false;

void* allocate(std::size_t size) {
  if (g_capped && size > kCap) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocate_nothrow(std::size_t size) noexcept {
  if (g_capped && size > kCap) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

// Surfaces ask for cache-line-aligned memory, which must meet the cap too.
void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
  const std::size_t a = static_cast<std::size_t>(alignment);
  if ((g_capped && size > kCap) || size > static_cast<std::size_t>(-1) - a) throw std::bad_alloc();
  // aligned_alloc wants a whole number of alignments.
  const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace plimko::fuzz {

MemoryCap::MemoryCap() {
  g_capped = true;
}
MemoryCap::~MemoryCap() {
  g_capped = false;
}

}  // namespace plimko::fuzz

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate_aligned(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
