// The SDL layer's POSIX signals. SIGPIPE: a display server that went away
// must end the program with a line saying so, not kill it silently.
// SIGTSTP: stopping from the terminal (Ctrl+Z) without leaving the pointer
// grabbed and a full-screen window over everything while the process is
// stopped; the handler only notes the request, and the window acts on it at
// its next event handling, where SDL may be called.
#ifndef _WIN32  // Windows has neither: sdl_win32.cpp
#include <SDL.h>

#include <csignal>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

// Apart from the layer's record: all a signal handler may touch.
volatile std::sig_atomic_t g_stop_asked = 0;

void note_stop(int) {
  g_stop_asked = 1;
}

bool install() {
  struct sigaction action {};
  action.sa_handler = note_stop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTSTP, &action, nullptr) == 0;
}

}  // namespace

void ignore_broken_pipes() {
  // A write to a display server that has gone away would otherwise kill the
  // process with SIGPIPE, silently, before Xlib or the Wayland check could
  // say what happened. Left alone when the program chose its own disposition.
  struct sigaction now {};
  if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
  }
}

void catch_stop_requests() {
  if (g_state.catching_stops) return;
  struct sigaction before {};
  if (sigaction(SIGTSTP, nullptr, &before) != 0) return;
  // Ignored (a shell without job control) or handled by the program itself:
  // not ours to change.
  if (before.sa_handler != SIG_DFL) return;
  g_state.stop_action_before = before;
  g_stop_asked = 0;
  g_state.catching_stops = install();
}

void release_stop_requests() {
  if (!g_state.catching_stops) return;
  sigaction(SIGTSTP, &g_state.stop_action_before, nullptr);
  g_state.catching_stops = false;
  // A request that came in meanwhile is not lost: stop as asked.
  if (g_stop_asked) {
    g_stop_asked = 0;
    std::raise(SIGTSTP);
  }
}

bool stop_if_asked() {
  if (!g_stop_asked || !g_state.window) return false;
  g_stop_asked = 0;
  const bool had_focus = g_state.focused && !g_state.minimised;
  // Pointer and keyboard back to the desktop first: the relative mode's grab
  // goes with it, and a hidden window has no focus.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_SetWindowGrab(g_state.window, SDL_FALSE);
  SDL_HideWindow(g_state.window);
  SDL_PumpEvents();  // sends all that to the display before stopping

  // Stopped by the default action, as the shell expects; a process group
  // nobody can continue is not stopped by it, and goes on at once.
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  install();

  // A window manager forgets the state of a window that was withdrawn.
  if (g_state.full_screen) x11_ask_full_screen();
  SDL_ShowWindow(g_state.window);
  SDL_RaiseWindow(g_state.window);
  if (had_focus) SDL_SetWindowInputFocus(g_state.window);
  // Inactive until the next event handling, so the core's next poll lets
  // the mouse go and the one after takes it again, grab and all.
  g_state.just_continued = true;
  g_state.whole_window_unsent = g_state.picture_lost = true;
  return true;
}

}  // namespace plimko::window::sdl
#endif
