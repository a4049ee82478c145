/*
 * Keeps one back buffer and its open flag as file-local state: a failed allocation leaves it
 * closed, and closing frees every sprite too.
 */
#include "core.h"
#include "decoders.h"
#include "sprites.h"

namespace plimko::core {
namespace {

Surface g_back_buffer;
bool g_open = false;

}  // namespace

bool open_back_buffer(int width, int height) {
  g_open = allocate_surface(width, height, &g_back_buffer);
  return g_open;
}

void close_back_buffer() {
  free_all_sprites();
  g_back_buffer = Surface{};
  g_open = false;
}

bool back_buffer_open() {
  return g_open;
}

Surface& back_buffer() {
  return g_back_buffer;
}

}  // namespace plimko::core
