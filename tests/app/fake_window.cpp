/*
 * Feeds scripted input to the null window and, once reset has set the on_show hook, collects shown
 * pictures in one shared Frames.
 */
#include "fake_window.h"

#include "bmp_writer.h"
#include "core/core_state.h"
#include "plimko/platform.h"
#include "window/shared/reports.h"

namespace plimko::fake {
namespace {

Frames g_frames;

// Appending can move earlier pictures, which ends references to them.
void record(const Surface& picture) {
  if (g_frames.keep) g_frames.presented.push_back(picture);
}

}  // namespace

window::null::NullWindow& window() {
  return window::null::null_window();
}

Frames& frames() {
  return g_frames;
}

void move_mouse(int dx, int dy) {
  window::add_motion(&window().mouse, dx, dy);
}

void press_button(int button, bool pressed) {
  window::add_button(&window().mouse, button, pressed);
}

// The hook goes in after the null window's reset, which restores defaults.
void reset() {
  core::reset();
  window::null::reset_null_window();
  window().on_show = record;
  g_frames = Frames{};
}

// No length is passed on, so px must hold width * height pixels.
void write_bmp(const std::string& path, int width, int height, const std::vector<uint32_t>& px) {
  plimko::testing::write_bmp_file(path, width, height, px.data());
}

}  // namespace plimko::fake
