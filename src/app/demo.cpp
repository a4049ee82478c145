// Start-up, the frame loop's input step and shutdown.
#include <plimko/platform.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_state.h"

namespace plimko {

DemoState demo;

namespace {

void release_platform() {
  release_mouse();
  release_keyboard();
  close_display();
  release_images();
}

}  // namespace

bool start_up() {
  // Zeroing the raw bytes is valid because DemoState holds only integers; a std::string member
  // would break it.
  std::memset(&demo, 0, sizeof demo);

  start_bmp_decoder();
  start_sprites();
  start_mouse();
  start_keyboard();

  // With no display nothing could ever end the loop, so say why and stop.
  if (!open_display(320, 240, 32, "")) {
    tell_user(std::string("plimko: cannot open the display: ") + display_error());
    release_platform();
    return false;
  }

  enable_png_decoder();
  enable_jpeg_decoder();

  demo.mode = ModeWalk;
  demo.frame = 0;
  demo.tick = 0;
  demo.ticksPerFrame = 4;
  demo.heroX = 147;
  demo.heroY = 144;
  demo.mouseX = 0;
  demo.mouseY = 0;
  demo.probeColour = 0;

  // Sprites can only be loaded while the back buffer exists, so this has to follow open_display().
  load_sprite(SHEET, "plimko1.png");
  load_sprite(BACKDROP, "plimko pic.png");

  if (begin_drawing(sprite_target(SHEET))) {
    // The sheet's top-left pixel supplies the key colour; if drawing cannot begin, keyColour keeps
    // the 0 from the memset.
    demo.keyColour = read_pixel(0, 0);
    end_drawing();
  }
  set_sprite_key_colour(SHEET, demo.keyColour);
  set_sprite_clip(SHEET, 0, 0, 23, 47);  // the rest pose
  return true;
}

void run_iteration() {
  // The mouse state read here is what the previous compose_frame() polled, and whatever
  // dispatch_mode() moves is drawn in the next iteration.
  input_step();
  compose_frame();
  dispatch_mode();
}

void input_step() {
  demo.mouseX = mouse_x();
  demo.mouseY = mouse_y();
  if (mouse_button(2) == 1) {
    shutdown();
  } else if (mouse_button(1) == 1) {
    shutdown();
  }
}

void shutdown() {
  release_platform();
  std::exit(0);
}

}  // namespace plimko
