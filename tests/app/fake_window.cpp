#include "fake_window.h"

#include <fstream>

#include "backend.h"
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

void put_le(std::vector<uint8_t>& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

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
  const int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> b = {'B', 'M'};
  put_le(b, 54 + stride * height, 4);
  put_le(b, 0, 4);
  put_le(b, 54, 4);
  put_le(b, 40, 4);
  put_le(b, width, 4);
  put_le(b, height, 4);
  put_le(b, 1, 2);
  put_le(b, 24, 2);
  for (int i = 0; i < 6; ++i) put_le(b, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * width + x];
      b.push_back(p & 0xFF);
      b.push_back((p >> 8) & 0xFF);
      b.push_back((p >> 16) & 0xFF);
    }
    for (int i = width * 3; i < stride; ++i) b.push_back(0);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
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
