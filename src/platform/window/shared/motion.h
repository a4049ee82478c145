// Mouse motion that a window reports in window pixels, as motion in picture
// pixels: the pointer keeps its speed on screen whatever the scale. For the
// window layers.
#pragma once

namespace plimko::window {

// Motion of `window_delta` window pixels in whole picture pixels, at `scale`
// window pixels per picture pixel (less than 1 counts as 1). What is left of
// a picture pixel stays in `left_over` for the next motion on that axis.
int picture_motion(int window_delta, int scale, int* left_over);

// What is left of a picture pixel on each axis, kept apart so that motion on
// one never moves the other.
struct MotionLeftOver {
  int x = 0;
  int y = 0;
};

struct PictureMotion {
  int dx = 0;
  int dy = 0;
};

// Both axes of one motion, each with its own left-over.
PictureMotion picture_motion(int window_dx, int window_dy, int scale, MotionLeftOver* left_over);

}  // namespace plimko::window
