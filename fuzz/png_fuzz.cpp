// Any bytes straight into the PNG decoder, past the content sniffing, with
// every chunk's CRC made right first. libpng stops at the first chunk whose
// CRC fails, so without that nearly every mutation would end there and the
// fuzzer would never get far inside the chunks; load_image_fuzz still feeds
// the bytes as they are, bad CRCs included.
//
// A finding reproduces with the corrected bytes, not the raw input: run
//   PLIMKO_PNG_FUZZ_SAVE=fixed.png build-fuzz/png_fuzz crash-file
// to write them, and keep that file as the regression.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "check_surface.h"
#include "core/images/decoders.h"
#include "memory_cap.h"

namespace {

uint32_t read_be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Walks the chunks after the signature and rewrites each CRC over its type
// and data; a chunk that runs past the end is left as it is.
void fix_crcs(std::vector<uint8_t>& png) {
  size_t pos = 8;
  while (png.size() >= 12 && pos <= png.size() - 12) {
    const size_t length = read_be32(&png[pos]);
    if (length > png.size() - 12 - pos) return;
    const uLong crc = crc32(0, &png[pos + 4], static_cast<uInt>(length + 4));
    uint8_t* out = &png[pos + 8 + length];
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + length;
  }
}

void save(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const save_path = std::getenv("PLIMKO_PNG_FUZZ_SAVE");
  std::vector<uint8_t> png(data, data + size);
  fix_crcs(png);
  if (save_path) save(save_path, png);
  plimko::Surface image;
  const bool ok = [&] {
    plimko::fuzz::MemoryCap cap;
    return plimko::decode_png(png.data(), png.size(), &image);
  }();
  plimko::fuzz::check_decoded(ok, image);
  return 0;
}
