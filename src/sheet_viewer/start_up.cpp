// Start-up and shutdown: the platform's services, the sheet, and a window
// sized for it; taking a sheet, at start-up or reloaded.
#include <plimko/platform.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "viewer.h"

namespace sheet {
namespace {

void release_platform() {
  plimko::release_keyboard();
  plimko::close_display();
  plimko::release_images();
}

void say_cannot_load(const char* path) {
  std::fprintf(stderr,
               "plimko-sheet: cannot load '%s' (missing, unreadable or not a BMP, PNG or JPEG "
               "image)\n",
               path);
}

void print_no_display() {
  std::fprintf(stderr, "plimko-sheet: cannot open the display: %s\n", plimko::display_error());
}

bool say_no_display() {
  print_no_display();
  release_platform();
  return false;
}

// Where everything goes, from the sheet's size.
void lay_out(Viewer* v) {
  v->view_width = std::min(v->sheet_width, kMaxViewWidth);
  v->view_height = std::min(v->sheet_height, kMaxViewHeight);
  v->sheet_x = kMargin;
  v->sheet_y = kMargin + kTextHeight + kMargin;
  // The grid's closing lines sit just right of and below the sheet.
  v->panel_x = v->sheet_x + v->view_width + 1 + 2 * kMargin;
  v->picture_width = std::max(320, v->panel_x + kPanelWidth + kMargin);
  v->picture_height =
      std::max({240, v->sheet_y + v->view_height + 1 + kMargin, v->sheet_y + kPanelHeight});
}

}  // namespace

bool start_up(const char* path, Viewer* v) {
  // A mistyped name is told before any window appears. (Only whether it
  // exists: opening a FIFO here could wait for ever; load_sprite cannot.)
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    say_cannot_load(path);
    return false;
  }

  plimko::start_bmp_decoder();
  plimko::start_sprites();
  plimko::start_keyboard();
  // Loading needs an open display; the window gets its real size below.
  if (!plimko::open_window(320, 240, 32, "plimko-sheet")) return say_no_display();
  plimko::enable_png_decoder();
  plimko::enable_jpeg_decoder();
  // Looked at before loading: a save that lands during the load is a change.
  v->path = path;
  v->seen = v->tried = stamp_of(v->path);
  if (!plimko::load_sprite(kSheetSlots[0], path)) {
    say_cannot_load(path);
    release_platform();
    return false;
  }

  v->name = std::filesystem::path(path).filename().string();
  take_sheet(v, kSheetSlots[0]);
  if (!open_viewer_window(*v)) {
    release_platform();
    return false;
  }
  return true;
}

void take_sheet(Viewer* v, int slot) {
  v->slot = slot;
  v->sheet_width = plimko::sprite_width(slot);
  v->sheet_height = plimko::sprite_height(slot);
  v->key = 0;
  if (plimko::begin_drawing(plimko::sprite_target(slot))) {
    v->key = plimko::read_pixel(0, 0);
    plimko::end_drawing();
  }
  plimko::set_sprite_key_colour(slot, v->key);
  lay_out(v);
}

bool open_viewer_window(const Viewer& v) {
  const std::string title = "plimko-sheet: " + v.name;
  if (plimko::open_window(v.picture_width, v.picture_height, 32, title.c_str())) return true;
  print_no_display();
  return false;
}

void shut_down() {
  release_platform();
}

}  // namespace sheet
