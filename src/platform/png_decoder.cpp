/*
 * Tells PNG data by its fixed eight-byte signature; input shorter than that is refused before any
 * byte is read.
 */
#include "decoders.h"

namespace plimko {

bool is_png(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8) return false;
  for (int i = 0; i < 8; ++i)
    if (data[i] != kSignature[i]) return false;
  return true;
}

bool decode_png(const uint8_t*, size_t, Surface* out) {
  *out = Surface{};
  return false;  // TODO(png): being written
}

}  // namespace plimko
