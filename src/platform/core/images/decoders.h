// The image decoders. Each format has a small "is it mine" test on the first
// bytes and a decoder that fills a black surface of the image's size.
//
// A decoder returns false, with `out` empty, when it refuses the file (bad
// header, unsupported variant, size outside the limits, out of memory). Once
// the header is accepted, damaged or short pixel data still returns true: the
// rows decoded are kept and the rest stay black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/images/surface.h"

namespace plimko {

bool is_bmp(const uint8_t* data, size_t size);
bool decode_bmp(const uint8_t* data, size_t size, Surface* out);

bool is_png(const uint8_t* data, size_t size);
bool decode_png(const uint8_t* data, size_t size, Surface* out);

bool is_jpeg(const uint8_t* data, size_t size);
bool decode_jpeg(const uint8_t* data, size_t size, Surface* out);

}  // namespace plimko
