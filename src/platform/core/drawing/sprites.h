// Sprite slots: an image, its clip rectangle, its key colour and the runs of
// opaque pixels that the key colour leaves, found once per key change.
#pragma once

#include <cstdint>
#include <vector>

#include "core/images/surface.h"

namespace plimko::core {

// A run of opaque pixels in one row. Image sides are at most 16384, so both
// fields fit in 16 bits.
struct Span {
  uint16_t start;
  uint16_t length;
};

struct Sprite {
  Surface image;
  uint32_t key = 0;  // 0x00RRGGBB
  int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
  // Opaque runs of row y are spans[row_first[y]] .. spans[row_first[y + 1] - 1].
  // Built by the first keyed draw after the key or the pixels changed (most
  // sprites are never drawn keyed, and a key set twice costs one build).
  // Empty when they could not be allocated: keyed draws then compare pixels.
  std::vector<Span> spans;
  std::vector<uint32_t> row_first;
  bool runs_stale = true;
};

// The sprite in a slot, or nullptr for an empty or out-of-range slot.
Sprite* sprite_at(int slot);

// Puts a decoded image into a slot with a whole-image clip and a black key.
// Returns false, leaving the slot empty, when memory runs out.
bool install_sprite(int slot, Surface&& image);
void free_sprite(int slot);
void free_all_sprites();

// The key colour or the pixels changed: the opaque runs are found again
// before the next keyed draw.
void recompute_transparency(Sprite* sprite);

// The opaque runs for the current key, built now if they are stale.
void build_opaque_runs(Sprite* sprite);

}  // namespace plimko::core
