#include "core/images/jpeg_block_arrays.h"

#include <cstdint>
#include <cstdlib>

// clang-format off
#include <jerror.h>
// clang-format on

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace plimko {
namespace {

// Zero-filled memory straight from the system: no clearing pass, and on
// Linux offered as huge pages, so that a 96 MiB array costs 48 faults.
void* zeroed_memory(size_t bytes, size_t* mapped) {
#ifdef __linux__
  constexpr size_t kHugePage = size_t{2} << 20;
  *mapped = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = ::mmap(nullptr, *mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ::madvise(p, *mapped, MADV_HUGEPAGE);
  return p;
#else
  *mapped = bytes;
  return std::calloc(1, bytes);
#endif
}

void release_memory(void* p, size_t mapped) {
  if (!p) return;
#ifdef __linux__
  ::munmap(p, mapped);
#else
  (void)mapped;
  std::free(p);
#endif
}

JpegBlockArray* ours(JpegBlockArrays* arrays, jvirt_barray_ptr ptr) {
  const auto* p = reinterpret_cast<JpegBlockArray*>(ptr);
  for (int i = 0; i < arrays->count; ++i)
    if (p == &arrays->arrays[i]) return &arrays->arrays[i];
  return nullptr;
}

jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks_per_row,
                         JDIMENSION rows, JDIMENSION max_access) {
  JpegBlockArrays* arrays = block_arrays_of(cinfo);
  if (arrays->count == MAX_COMPONENTS)
    return arrays->their_request(cinfo, pool, pre_zero, blocks_per_row, rows, max_access);
  if (pool != JPOOL_IMAGE) ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);  // as libjpeg's own
  JpegBlockArray& a = arrays->arrays[arrays->count++];
  a = JpegBlockArray{};
  a.blocks_per_row = blocks_per_row;
  a.rows = rows;
  a.max_access = max_access;
  a.pre_zero = pre_zero != 0;
  return reinterpret_cast<jvirt_barray_ptr>(&a);
}

void realize(j_common_ptr cinfo) {
  JpegBlockArrays* arrays = block_arrays_of(cinfo);
  for (int i = 0; i < arrays->count; ++i) {
    JpegBlockArray& a = arrays->arrays[i];
    if (a.memory) continue;
    const size_t row_bytes = size_t{a.blocks_per_row} * sizeof(JBLOCK);
    a.row_pointers = static_cast<JBLOCKROW*>(std::calloc(a.rows ? a.rows : 1, sizeof(JBLOCKROW)));
    a.memory = zeroed_memory(row_bytes * a.rows + 1, &a.memory_bytes);
    if (!a.row_pointers || !a.memory) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    auto* base = static_cast<uint8_t*>(a.memory);
    for (JDIMENSION r = 0; r < a.rows; ++r)
      a.row_pointers[r] = reinterpret_cast<JBLOCKROW>(base + r * row_bytes);
  }
  arrays->their_realize(cinfo);  // their small arrays and any of their block arrays
}

// The same checks as libjpeg's in-memory arrays: whatever the file, a caller
// never gets rows outside the array, nor rows nobody wrote unless the array
// was asked for zeroed.
JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION start_row,
                   JDIMENSION num_rows, boolean writable) {
  JpegBlockArrays* arrays = block_arrays_of(cinfo);
  JpegBlockArray* a = ours(arrays, ptr);
  if (!a) return arrays->their_access(cinfo, ptr, start_row, num_rows, writable);
  const JDIMENSION end_row = start_row + num_rows;
  if (end_row < start_row || end_row > a->rows || num_rows > a->max_access || !a->memory)
    ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
  if (a->first_undefined_row < end_row) {
    if (a->first_undefined_row < start_row && writable) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (writable)
      a->first_undefined_row = end_row;
    else if (!a->pre_zero)
      ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    // Zeroed rows read before anything wrote them are still zero: this
    // memory was never written but through a writable access.
  }
  return a->row_pointers + start_row;
}

}  // namespace

void use_own_block_arrays(j_common_ptr cinfo, JpegBlockArrays* arrays) {
  *arrays = JpegBlockArrays{};
  arrays->their_request = cinfo->mem->request_virt_barray;
  arrays->their_realize = cinfo->mem->realize_virt_arrays;
  arrays->their_access = cinfo->mem->access_virt_barray;
  cinfo->mem->request_virt_barray = request;
  cinfo->mem->realize_virt_arrays = realize;
  cinfo->mem->access_virt_barray = access;
}

void free_block_arrays(JpegBlockArrays* arrays) {
  for (int i = 0; i < arrays->count; ++i) {
    JpegBlockArray& a = arrays->arrays[i];
    release_memory(a.memory, a.memory_bytes);
    std::free(a.row_pointers);
    a = JpegBlockArray{};
  }
  arrays->count = 0;
}

}  // namespace plimko
