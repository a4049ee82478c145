// The keys held in the browser, as a pure record: the keyboard's, by
// KeyboardEvent.code (window/shared/key_table.h), and those the page's
// on-screen controls hold (web_touch.cpp), beside them. No emscripten:
// web_input.cpp and web_touch.cpp feed it, tests made-up keys.
#pragma once

#include <array>
#include <string_view>

namespace plimko::window::web {

struct HeldKeys {
  std::array<bool, 256> keyboard{};
  std::array<bool, 256> controls{};
};

// A key of the keyboard went down or up. Its scan code, or 0 for a key a PC
// keyboard does not have, which changes nothing.
int key_changed(HeldKeys* keys, std::string_view code, bool down);

// The page's controls now hold the keys named in `names`, each
// KeyboardEvent.code followed by a space; every other control key is let
// go. Names that are no key are left out.
void set_control_keys(HeldKeys* keys, std::string_view names);

// The page lost the focus or was hidden. The keyboard's releases go
// elsewhere from now on, so its keys are let go (a key still held comes back
// with its next repeat). The controls are the page's, which sees their
// releases whatever has the focus: they stay as it holds them.
void lose_focus(HeldKeys* keys);

// down[code] for every key either holds.
void read_held(const HeldKeys& keys, std::array<bool, 256>* down);

}  // namespace plimko::window::web
