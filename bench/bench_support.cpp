/*
 * Puts the process-wide drawing core and the global demo into a known state for a benchmark, and
 * supplies the pictures it draws. Scene set-up opens the core first, since the PNG art needs its
 * decoder, then loads the art, fills in the demo's fields and steers the simulated mouse through
 * ordinary polling. The core, its sprites and the demo outlive a call, so successive benchmarks
 * share them.
 */
#include "bench_support.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/core_state.h"
#include "core/display/display.h"
#include "core/drawing/sprites.h"
#include "demo_state.h"
#include "plimko/platform.h"
#include "window/null/null_window.h"
#include "window/shared/reports.h"

namespace plimko::bench {

void open_core() {
  // Only the drawing is measured here: a real window's present also pays for
  // finding the changed rows, which show/demo_frame measures.
  core::CORE.find_changed_rows = false;
  if (!core::display_open()) {
    start_sprites();
    open_display(kScreenWidth, kScreenHeight, 32, "");
  }
  start_bmp_decoder();
  enable_png_decoder();
  enable_jpeg_decoder();
}

bool set_up_demo(int frame) {
  constexpr int kWalkRightRow = 94;
  open_core();
  std::memset(&demo, 0, sizeof demo);
  if (!load_sprite(SHEET, asset_path("plimko1.png").c_str()) ||
      !load_sprite(BACKDROP, asset_path("plimko pic.png").c_str()))
    return false;
  // The sheet's top-left pixel gives the key, so it must be read after loading; if drawing cannot
  // begin, the key stays 0 from the memset.
  if (begin_drawing(sprite_target(SHEET))) {
    demo.keyColour = read_pixel(0, 0);
    end_drawing();
  }
  set_sprite_key_colour(SHEET, demo.keyColour);
  demo.mode = ModeWalk;
  demo.frame = frame;
  demo.ticksPerFrame = 4;
  demo.heroX = kHeroX;
  demo.heroY = kHeroY;
  set_sprite_clip(SHEET, 23 * frame, kWalkRightRow, 23, 47);
  // The first poll takes the mouse; the second moves it onto the character.
  poll_mouse();
  // Motion is relative, hence the difference: from (0, 0) it would be (158, 165).
  window::add_motion(&window::null::null_window().mouse, kMouseX - mouse_x(), kMouseY - mouse_y());
  poll_mouse();
  demo.mouseX = mouse_x();
  demo.mouseY = mouse_y();
  return demo.mouseX == kMouseX && demo.mouseY == kMouseY;
}

std::string asset_path(const std::string& name) {
  if (const char* dir = std::getenv("PLIMKO_ASSETS")) return std::string(dir) + "/" + name;
  const std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path() / "assets" / name).string();
}

const std::string& scratch_dir() {
  // Made on the first call and shared by later ones; mkdtemp overwrites the X's in place, and if
  // it fails the plain temp directory serves.
  static const std::string dir = [] {
    std::string path = (std::filesystem::temp_directory_path() / "plimko-bench-XXXXXX").string();
    if (!::mkdtemp(path.data())) return std::filesystem::temp_directory_path().string();
    return path;
  }();
  return dir;
}

SDL_Surface* sdl_copy(const Surface& image) {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_XRGB8888);
  if (!s) return nullptr;
  // Row by row, because SDL's pitch may exceed width * 4. The caller frees the result.
  for (int y = 0; y < image.height; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch, image.row(y),
                static_cast<size_t>(image.width) * sizeof(uint32_t));
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

Surface make_figure(int width, int height, uint32_t key) {
  Surface s;
  allocate_surface(width, height, &s);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
  const double ax = 0.4 * width, ay = 0.4 * height;  // pi/4 * 0.8^2 ~ 50% opaque
  const double eye_r = 0.08 * width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x - cx) / ax, v = (y - cy) / ay;
      bool opaque = u * u + v * v <= 1.0;
      for (double ex : {cx - 0.15 * width, cx + 0.15 * width}) {
        const double dx = x - ex, dy = y - (cy - 0.15 * height);
        if (dx * dx + dy * dy <= eye_r * eye_r) opaque = false;
      }
      uint32_t p = key;
      if (opaque) {
        // Channels stay within a byte: red 40..239, green 60..209, blue 90..153.
        p = pack_rgb(static_cast<uint32_t>(40 + 200 * x / width),
                     static_cast<uint32_t>(60 + 150 * y / height),
                     static_cast<uint32_t>(90 + (x ^ y) % 64));
        // A shaded pixel equal to the key would become a hole, so its lowest blue bit flips.
        if (p == key) p ^= 1;
      }
      s.row(y)[x] = p;
    }
  }
  return s;
}

}  // namespace plimko::bench
