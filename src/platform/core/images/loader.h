// Loading images by content: the decoders a program enabled, tried in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/images/surface.h"

namespace plimko::core {

struct Decoder {
  bool (*recognises)(const uint8_t*, size_t);
  bool (*decode)(const uint8_t*, size_t, Surface*);
};

// The enabled decoders, in the order they were enabled.
using Decoders = std::vector<Decoder>;

// Runs the enabled decoders in order; true with `out` filled when one of them
// recognised and decoded the bytes.
bool decode_image(const uint8_t* data, size_t size, Surface* out);

// Loads a sprite from bytes already read, exactly as load_sprite does after
// reading the file.
int load_sprite_from_memory(int slot, const uint8_t* data, size_t size);

}  // namespace plimko::core
