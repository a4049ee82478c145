/*
 * Tells JPEG data by its first two bytes, FF D8; shorter input is refused unread.
 */
#include "decoders.h"

namespace plimko {

bool is_jpeg(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

bool decode_jpeg(const uint8_t*, size_t, Surface* out) {
  *out = Surface{};
  return false;  // TODO(jpeg): being written
}

}  // namespace plimko
