#include "fake_window.h"


#include "backend.h"
#include "bmp_writer.h"
#include "core.h"
#include "platform.h"

namespace plimko {
namespace fake {
namespace {

Window g_window;

void handle_window_events() {}
bool active() {
  return g_window.active;
}
bool restore_if_lost() {
  return true;
}
void show(const Surface& back_buffer) {
  ++g_window.presents;
  if (g_window.keep_frames) g_window.presented.push_back(back_buffer);
}
void collect_mouse_events() {
  for (const Window::MouseEvent& e : g_window.waiting) {
    if (e.button)
      core::queue_mouse_button(e.button, e.pressed);
    else
      core::queue_mouse_motion(e.dx, e.dy);
  }
  g_window.waiting.clear();
}
void grab_mouse(bool take) {
  g_window.mouse_grabbed = take;
}
bool read_keys(bool down[256]) {
  for (int i = 0; i < 256; ++i) down[i] = g_window.keys[i];
  return true;
}

const core::Backend kBackend = {handle_window_events, active,     restore_if_lost, show,
                                collect_mouse_events, grab_mouse, read_keys};

}  // namespace

Window& window() {
  return g_window;
}

void reset() {
  end_drawing();
  core::install_backend(nullptr);
  core::close_back_buffer();
  core::reset();
  core::reset_input();
  g_window = Window{};
}

void write_bmp(const std::string& path, int width, int height, const std::vector<uint32_t>& px) {
  plimko::testing::write_bmp_file(path, width, height, px.data());
}

}  // namespace fake

// The window layer's operations, as the SDL layer provides them.

int start_sprites() {
  return 1;
}

int open_display(int width, int height, int, const char*) {
  if (!fake::g_window.can_open) return 0;
  if (!core::open_back_buffer(width, height)) return 0;
  core::install_backend(&fake::kBackend);
  return 1;
}

const char* display_error() {
  return "no display (the test said so)";
}

void close_display() {
  core::install_backend(nullptr);
  core::close_back_buffer();
}

void release_images() {
  core::reset();
}

}  // namespace plimko
