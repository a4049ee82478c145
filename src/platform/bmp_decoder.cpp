#include "decoders.h"

namespace plimko {

// "BM" at offset 0 and zero in the two reserved 16-bit words at 6 and 8.
bool is_bmp(const uint8_t* data, size_t size) {
  return size >= 10 && data[0] == 'B' && data[1] == 'M' && data[6] == 0 && data[7] == 0 &&
         data[8] == 0 && data[9] == 0;
}

bool decode_bmp(const uint8_t*, size_t, Surface* out) {
  *out = Surface{};
  return false;  // TODO(bmp): being written
}

}  // namespace plimko
