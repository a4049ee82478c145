/*
 * Tries a pointer grab over an X connection of its own, since a grab held by one client is refused
 * only to the others.
 */
#include "x_pointer.h"

#include <X11/Xlib.h>

namespace e2e {

bool pointer_can_be_grabbed(const std::string& display) {
  ::Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const int status = XGrabPointer(dpy, DefaultRootWindow(dpy), False, ButtonPressMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (status == GrabSuccess) XUngrabPointer(dpy, CurrentTime);
  XCloseDisplay(dpy);
  return status == GrabSuccess;
}

}  // namespace e2e
