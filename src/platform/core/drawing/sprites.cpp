/*
 * Holds the sprite slots in CORE and works out, for keyed draws, which stretches of each image row
 * differ from the key colour. Installing an image or changing its key only marks the runs stale;
 * build_opaque_runs finds them when a keyed draw asks. The slot functions reach a sprite through
 * sprite_at, whose null for an empty or out-of-range slot becomes a 0 result.
 */
#include "core/drawing/sprites.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/core_state.h"
#include "plimko/platform.h"

namespace plimko::core {

Sprite* sprite_at(int slot) {
  if (slot < 0 || slot >= kSpriteSlots) return nullptr;
  return CORE.sprites[slot].get();
}

void free_sprite(int slot) {
  if (slot >= 0 && slot < kSpriteSlots) CORE.sprites[slot].reset();
}

void free_all_sprites() {
  for (auto& s : CORE.sprites) s.reset();
}

bool install_sprite(int slot, Surface&& image) {
  if (slot < 0 || slot >= kSpriteSlots) return false;
  auto sprite = std::unique_ptr<Sprite>(new (std::nothrow) Sprite);
  if (!sprite) return false;
  sprite->image = std::move(image);
  sprite->clip_w = sprite->image.width;
  sprite->clip_h = sprite->image.height;
  recompute_transparency(sprite.get());
  // Destroys the slot's previous sprite, so a pointer from an earlier sprite_at must not be used
  // after this.
  CORE.sprites[slot] = std::move(sprite);
  return true;
}

void recompute_transparency(Sprite* sprite) {
  sprite->runs_stale = true;
  sprite->spans = {};
  sprite->row_first = {};
}

void build_opaque_runs(Sprite* sprite) {
  if (!sprite->runs_stale) return;
  // Cleared before allocating, so a build that runs out of memory is not retried until the key or
  // pixels change.
  sprite->runs_stale = false;
  const Surface& img = sprite->image;
  const uint32_t key = sprite->key;
  sprite->spans.clear();
  sprite->row_first.clear();
  // Count first so that one exact allocation holds every run. A run starts
  // at each opaque pixel whose left neighbour is not: counted without a
  // branch per pixel.
  size_t runs = 0;
  for (int y = 0; y < img.height; ++y) {
    const uint32_t* p = img.row(y);
    unsigned inside = 0;
    for (int x = 0; x < img.width; ++x) {
      const unsigned opaque = (p[x] & 0xFFFFFFu) != key;
      // Both flags are 0 or 1, so this adds 1 only on a step from key to opaque: flags 0 1 1 0 1
      // count two runs.
      runs += opaque & ~inside;
      inside = opaque;
    }
  }
  try {
    sprite->spans.reserve(runs);
    sprite->row_first.reserve(static_cast<size_t>(img.height) + 1);
  } catch (const std::bad_alloc&) {
    sprite->spans = {};
    sprite->row_first = {};
    return;
  }
  for (int y = 0; y < img.height; ++y) {
    sprite->row_first.push_back(static_cast<uint32_t>(sprite->spans.size()));
    const uint32_t* p = img.row(y);
    int x = 0;
    while (x < img.width) {
      while (x < img.width && (p[x] & 0xFFFFFFu) == key) ++x;
      const int start = x;
      while (x < img.width && (p[x] & 0xFFFFFFu) != key) ++x;
      if (x > start)
        sprite->spans.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(x - start)});
    }
  }
  // Closing entry, so the last row has an end too: rows with 2, 0 and 1 runs give 0, 2, 2, 3.
  sprite->row_first.push_back(static_cast<uint32_t>(sprite->spans.size()));
}

}  // namespace plimko::core

namespace plimko {

int set_sprite_key_colour(int slot, int32_t colour) {
  core::Sprite* s = core::sprite_at(slot);
  if (!s) return 0;
  s->key = pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  core::recompute_transparency(s);
  return 1;
}

int sprite_width(int slot) {
  const core::Sprite* s = core::sprite_at(slot);
  return s ? s->image.width : 0;
}

int sprite_height(int slot) {
  const core::Sprite* s = core::sprite_at(slot);
  return s ? s->image.height : 0;
}

int set_sprite_clip(int slot, int x, int y, int width, int height) {
  core::Sprite* s = core::sprite_at(slot);
  if (!s) return 0;
  const int iw = s->image.width, ih = s->image.height;
  if (x == -1 && y == -1 && width == -1 && height == -1) {
    s->clip_x = 0, s->clip_y = 0, s->clip_w = iw, s->clip_h = ih;
    return 1;
  }
  x = std::clamp(x, 0, iw);
  y = std::clamp(y, 0, ih);
  s->clip_x = x;
  s->clip_y = y;
  // Keeps the clip inside the image: at x 90 of a 100-pixel width, asking for 30 gives 10. A
  // negative width gives 0, which draws nothing.
  s->clip_w = std::clamp(width, 0, iw - x);
  s->clip_h = std::clamp(height, 0, ih - y);
  return 1;
}

}  // namespace plimko
