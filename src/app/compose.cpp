// One frame: background, character, the diagnostic row, the mouse dot.
#include "demo_state.h"
#include "platform.h"

namespace plimko {

namespace {

constexpr int32_t kWhite = 16777215;
constexpr int kRowY = 10;

}  // namespace

void compose_frame() {
  draw_sprite(BACKDROP, 0, -200);
  draw_sprite_keyed(SHEET, demo.heroX, demo.heroY);

  if (begin_drawing(screen_target())) {
    // Read before the overlay, so the probe never sees the texts or the dot.
    demo.probeColour = read_pixel(demo.mouseX, demo.mouseY);
    draw_text(10, kRowY, number_text(demo.heroX), kWhite);
    draw_text(40, kRowY, number_text(demo.heroY), kWhite);
    draw_text(70, kRowY, number_text(demo.probeColour), kWhite);
    draw_text(130, kRowY, number_text(demo.mouseX), kWhite);
    draw_text(160, kRowY, number_text(demo.mouseY), kWhite);
    draw_text(190, kRowY, number_text(demo.frame), kWhite);
    end_drawing();
  }

  poll_mouse();

  if (begin_drawing(screen_target())) {
    fill_circle(mouse_x(), mouse_y(), 2, make_colour(0, 255, 255));
    end_drawing();
  }

  present_frame();
}

}  // namespace plimko
