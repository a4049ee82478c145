// A progressive JPEG keeps every coefficient of the image until its last
// scan, in what libjpeg calls virtual block arrays (96 MiB for a 4096x4096
// colour image). libjpeg's own memory manager takes them from malloc and
// clears them with memset as they are first touched; on 4 KiB pages the
// page faults of that clearing were two thirds of the whole load. These
// arrays come from memory the kernel hands over already zero, on huge pages
// where it offers them, and otherwise behave as libjpeg's do, errors
// included.
#pragma once

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on

namespace plimko {

struct JpegBlockArray {
  JDIMENSION blocks_per_row = 0, rows = 0, max_access = 0;
  JDIMENSION first_undefined_row = 0;  // rows from here on were never written
  bool pre_zero = false;
  JBLOCKROW* row_pointers = nullptr;
  void* memory = nullptr;
  size_t memory_bytes = 0;
};

// Room for one array per component; a further request goes to libjpeg's own.
struct JpegBlockArrays {
  JpegBlockArray arrays[MAX_COMPONENTS];
  int count = 0;
  // libjpeg's own methods, for what is not ours.
  decltype(jpeg_memory_mgr::request_virt_barray) their_request = nullptr;
  decltype(jpeg_memory_mgr::realize_virt_arrays) their_realize = nullptr;
  decltype(jpeg_memory_mgr::access_virt_barray) their_access = nullptr;
};

// The arrays of a decompressor, found from within libjpeg's calls, which
// carry no user data of their own: defined by the decoder that uses them.
JpegBlockArrays* block_arrays_of(j_common_ptr cinfo);

// Puts the arrays in place of libjpeg's, between jpeg_create_decompress and
// jpeg_start_decompress; `arrays` (block_arrays_of(cinfo)) must outlive the
// decompressor.
void use_own_block_arrays(j_common_ptr cinfo, JpegBlockArrays* arrays);
// After jpeg_destroy_decompress: gives the memory back.
void free_block_arrays(JpegBlockArrays* arrays);

}  // namespace plimko
