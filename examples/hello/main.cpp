// hello: a dark blue picture with the mouse's x in a corner and a hero that
// walks right while Right is held -- hero.png from the working folder, or a
// yellow disc without it. Ends on Escape, a left click, a close request, or
// after 600 frames (ten seconds at 60 Hz).
#include <plimko/platform.h>

#include <cstdio>
using namespace plimko;

int main() {
  start_bmp_decoder();
  start_sprites();
  start_mouse();
  start_keyboard();
  if (!open_window(320, 240, 32, "hello")) {
    std::fprintf(stderr, "cannot open the display: %s\n", display_error());
    return 1;
  }
  enable_png_decoder();
  const bool have_hero = load_sprite(0, "hero.png");
  set_sprite_key_colour(0, make_colour(255, 0, 255));  // magenta: see-through
  int x = 0;
  for (int frame = 0; frame < 600 && !close_requested(); ++frame) {
    poll_mouse();
    poll_keyboard();
    if (key_held(1) || mouse_button(1)) break;  // 1 = Escape; button 1 = left
    if (key_held(205)) ++x;                     // 205 = Right arrow
    if (begin_drawing(screen_target())) {
      fill_rect(0, 0, 320, 240, make_colour(0, 0, 64));
      if (have_hero) {
        draw_sprite_keyed(0, x, 100);
      } else {
        fill_circle(x + 8, 108, 8, make_colour(255, 255, 0));
      }
      draw_text(4, 4, number_text(mouse_x()), make_colour(255, 255, 255));
      end_drawing();
    }
    present_frame();
  }
  release_mouse();
  release_keyboard();
  close_display();
  release_images();
  return 0;
}
