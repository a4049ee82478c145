// One frame: background, character, the diagnostic row, the mouse dot.
#include <plimko/platform.h>

#include "demo_state.h"

namespace plimko {

namespace {

constexpr int kRowY = 10;

}  // namespace

void compose_frame() {
  const int32_t white = make_colour(255, 255, 255);  // 16777215
  const int32_t cyan = make_colour(0, 255, 255);
  draw_sprite(BACKDROP, 0, -200);
  draw_sprite_keyed(SHEET, demo.heroX, demo.heroY);

  if (begin_drawing(screen_target())) {
    // Read before the overlay, so the probe never sees the texts or the dot.
    demo.probeColour = read_pixel(demo.mouseX, demo.mouseY);
    draw_text(10, kRowY, number_text(demo.heroX), white);
    draw_text(40, kRowY, number_text(demo.heroY), white);
    draw_text(70, kRowY, number_text(demo.probeColour), white);
    draw_text(130, kRowY, number_text(demo.mouseX), white);
    draw_text(160, kRowY, number_text(demo.mouseY), white);
    draw_text(190, kRowY, number_text(demo.frame), white);
    end_drawing();
  }

  poll_mouse();

  if (begin_drawing(screen_target())) {
    fill_circle(mouse_x(), mouse_y(), 2, cyan);
    end_drawing();
  }

  present_frame();
}

}  // namespace plimko
