// The mouse's buttons in the browser, as pure rules: the browser's numbering
// as ours, and which presses and releases are the program's around the
// click that takes the pointer (web_input.cpp). No emscripten: tests drive
// them with made-up clicks.
#pragma once

#include "window/window.h"

namespace plimko::window::web {

// Our number for MouseEvent.button (0 left, 1 middle, 2 right): 1 left,
// 2 right, 3 middle; 0 for the others (back, forward), which the platform
// does not report.
int button_number(int browser_button);

// Which buttons' releases are the layer's to take, each bit n-1 for our
// button n.
struct Buttons {
  unsigned taking = 0;  // its press asked for the pointer: neither is the program's
  unsigned held = 0;    // its press went to the program: so goes its release
};

// A press of the browser's button `browser_button`: the program's when
// `for_program` (the pointer is the program's), added to `report`; else the
// click that asks for the pointer, which is nobody's.
void press(Buttons* buttons, int browser_button, bool for_program, MouseReport* report);

// A release of that button. The program's, added to `report`, when its
// press was; true when the layer takes it (the program's, or the release
// of the click that asked for the pointer), false when it is the page's.
bool release(Buttons* buttons, int browser_button, MouseReport* report);

// The pointer went back to the page (Escape, the browser took it back):
// every button held for the program is let go in `report`.
void let_go(Buttons* buttons, MouseReport* report);

}  // namespace plimko::window::web
