// Questions about the pointer asked from a client of our own, as another
// program on the desktop would. Xlib stays in x_pointer.cpp.
#pragma once

#include <string>

namespace e2e {

// Whether another client could take the pointer now (XGrabPointer succeeds;
// the grab is let go at once). False when someone holds it, or on no display.
bool pointer_can_be_grabbed(const std::string& display);

}  // namespace e2e
