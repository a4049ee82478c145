// The flat platform API the demo is written against: display, sprites, 2D
// drawing and input. Every operation reports failure by returning 0 and
// never prints anything.
#pragma once

#include <cstdint>
#include <string>

namespace plimko {

// Sprite slots are small integers from 0 to kSpriteSlots - 1; any other slot
// behaves like an empty one.
inline constexpr int kSpriteSlots = 16;

// A drawing target: the display's back buffer or a copy of a sprite's image.
// A default-constructed target is "none".
struct Target {
  enum Kind { kNone, kBackBuffer, kSprite };
  Kind kind = kNone;
  int slot = -1;  // for kSprite
};

// --- Sprites -------------------------------------------------------------
int load_sprite(int slot, const char* path);
int set_sprite_key_colour(int slot, int32_t colour);
int set_sprite_clip(int slot, int x, int y, int width, int height);
int sprite_width(int slot);
int sprite_height(int slot);
Target sprite_target(int slot);
int draw_sprite(int slot, int x, int y);
int draw_sprite_keyed(int slot, int x, int y);

// --- Decoders, tried in the order they were enabled ----------------------
int start_bmp_decoder();
int enable_png_decoder();
int enable_jpeg_decoder();

// --- 2D drawing ----------------------------------------------------------
Target screen_target();
int begin_drawing(Target target);
void end_drawing();
int32_t read_pixel(int x, int y);
int draw_text(int x, int y, const std::string& text, int32_t colour);
int fill_rect(int x, int y, int width, int height, int32_t colour);
int fill_circle(int x, int y, int radius, int32_t colour);
int32_t make_colour(int red, int green, int blue);
std::string number_text(int32_t value);

}  // namespace plimko

namespace plimko {

// --- Services, started in this order and released in reverse ---------------
// Text handling, images and 2D drawing live in our own memory and need no
// start-up; the BMP decoder above, the sprites (which create the hidden
// window), the mouse and the keyboard do.
int start_sprites();
int start_mouse();
int start_keyboard();
void release_mouse();
void release_keyboard();
// Frees every sprite and the back buffer, closes the window and gives the
// pointer back.
void close_display();
// Forgets the enabled decoders.
void release_images();

// --- Display ---------------------------------------------------------------
int open_display(int width, int height, int depth, const char* title);
int open_window(int width, int height, int depth, const char* title);
int close_requested();
// Why the last open_display failed, for the one line printed before giving up.
const char* display_error();
int present_frame();

// --- Input -----------------------------------------------------------------
int poll_mouse();
int mouse_x();
int mouse_y();
int mouse_button(int n);
int poll_keyboard();
int key_held(int code);

}  // namespace plimko
