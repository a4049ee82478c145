/*
 * Divides window motion by the scale and carries each axis's signed remainder into the next call.
 */
#include "window/shared/motion.h"

#include <algorithm>

namespace plimko::window {

int picture_motion(int window_delta, int scale, int* left_over) {
  // At scale 3, 2 left over plus 2 gives 1 and leaves 1; a total of -4 gives -1 and leaves -1.
  const long long total = static_cast<long long>(*left_over) + window_delta;
  scale = std::max(1, scale);
  *left_over = static_cast<int>(total % scale);
  return static_cast<int>(total / scale);
}

PictureMotion picture_motion(int window_dx, int window_dy, int scale, MotionLeftOver* left_over) {
  return {picture_motion(window_dx, scale, &left_over->x),
          picture_motion(window_dy, scale, &left_over->y)};
}

}  // namespace plimko::window
