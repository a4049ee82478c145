// The two questions about an X server that SDL does not answer: which
// extensions it offers and how big its screen is now. Asked through the copy
// of libX11 that SDL loaded, found once when the window opens.
#pragma once

namespace plimko::window::sdl {

// At open: finds libX11's calls and the window's X connection, if the window
// is on X; otherwise the questions below answer "cannot tell".
void link_x11();
// At close, before SDL's video goes.
void unlink_x11();

// 1 if the X server offers the extension, 0 if not, -1 if it cannot tell
// (not on X).
int x11_has_extension(const char* name);
// The X screen's size now; false if it cannot tell.
bool x11_screen_size(int* width, int* height);

}  // namespace plimko::window::sdl
