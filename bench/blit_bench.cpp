// The keyed blit alone, ours against SDL's RLE colour-key blit, on the same
// figure at three sizes: the demo's character, a larger sprite, a full screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "bench_support.h"
#include "core/core_state.h"
#include "core/drawing/sprites.h"
#include "plimko/platform.h"

namespace plimko::bench {
namespace {

constexpr int kSlot = 8;  // clear of the demo's slots
constexpr uint32_t kKey = 0xFF00FF;

bool install_figure(int width, int height) {
  open_core();
  if (!core::install_sprite(kSlot, make_figure(width, height, kKey))) return false;
  return set_sprite_key_colour(kSlot, colour_from_pixel(kKey)) == 1;
}

void BM_keyed_blit_ours(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!install_figure(w, h)) {
    state.SkipWithError("cannot install the figure");
    return;
  }
  for (auto _ : state) {
    draw_sprite_keyed(kSlot, 0, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  core::free_sprite(kSlot);
}

void BM_keyed_blit_sdl_rle(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // The same figure, and a check that both blitters draw the same picture.
  if (!install_figure(w, h)) {
    state.SkipWithError("cannot install the figure");
    return;
  }
  Surface& ours = core::back_buffer();
  std::fill(ours.pixels.begin(), ours.pixels.end(), 0x102030u);
  draw_sprite_keyed(kSlot, 0, 0);
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* sprite = sdl_copy(core::sprite_at(kSlot)->image);
  core::free_sprite(kSlot);
  if (!screen || !sprite) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetColorKey(sprite, SDL_TRUE | SDL_RLEACCEL, kKey);
  SDL_FillRect(screen, nullptr, 0x102030u);
  SDL_Rect at{0, 0, 0, 0};
  SDL_BlitSurface(sprite, nullptr, screen, &at);
  bool same = SDL_HasSurfaceRLE(sprite) == SDL_TRUE;
  for (int y = 0; y < kScreenHeight && same; ++y)
    same = std::memcmp(static_cast<const uint8_t*>(screen->pixels) + y * screen->pitch, ours.row(y),
                       kScreenWidth * sizeof(uint32_t)) == 0;
  if (!same) {
    state.SkipWithError("SDL's blit is not RLE or draws a different picture");
  } else {
    for (auto _ : state) {
      at = SDL_Rect{0, 0, 0, 0};
      SDL_BlitSurface(sprite, nullptr, screen, &at);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
  }
  SDL_FreeSurface(sprite);
  SDL_FreeSurface(screen);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({23, 47})->Args({64, 64})->Args({320, 240});
}
BENCHMARK(BM_keyed_blit_ours)->Name("keyed_blit/ours")->Apply(sizes);
BENCHMARK(BM_keyed_blit_sdl_rle)->Name("keyed_blit/sdl_rle")->Apply(sizes);

}  // namespace
}  // namespace plimko::bench

namespace plimko::bench {
namespace {

// Finding the opaque runs again after a key change, on the default
// character sheet: the key change and the keyed draw of one frame that then
// builds the runs (start-up does this once).
void BM_key_change(benchmark::State& state) {
  open_core();
  if (!load_sprite(kSlot, asset_path("plimko1.png").c_str())) {
    state.SkipWithError("cannot load the character sheet");
    return;
  }
  const Surface& image = core::sprite_at(kSlot)->image;
  const double megapixels = static_cast<double>(image.width) * image.height / 1e6;
  const int32_t key = colour_from_pixel(image.row(0)[0]);
  set_sprite_clip(kSlot, 0, 0, 23, 47);
  for (auto _ : state) {
    set_sprite_key_colour(kSlot, key);
    draw_sprite_keyed(kSlot, 0, 0);
    benchmark::ClobberMemory();
  }
  core::free_sprite(kSlot);
  state.counters["Mpx/s"] =
      benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_key_change)->Name("set_sprite_key_colour/sheet")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plimko::bench
