// The mouse and keyboard state the polls keep. Only poll_mouse and
// poll_keyboard change it; the window layer is asked for input, never told.
#pragma once

#include <array>

namespace plimko::core {

struct Mouse {
  int x = 0, y = 0;              // picture pixels, held inside the picture
  std::array<int, 3> buttons{};  // buttons 1, 2, 3: 0 up, 1 down
  bool taken = false;            // grabbed by the program
};

struct Keyboard {
  bool ready = false;  // the last poll could read the keys
  std::array<bool, 256> down{};
};

}  // namespace plimko::core
