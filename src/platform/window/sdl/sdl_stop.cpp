// Stopping from the terminal (Ctrl+Z, SIGTSTP) without leaving the pointer
// grabbed and a full-screen window over everything while the process is
// stopped. The handler only notes the request; the window acts on it at its
// next event handling, where SDL may be called.
#ifndef _WIN32  // no SIGTSTP there: sdl_windows.cpp
#include <SDL.h>

#include <csignal>

#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

volatile std::sig_atomic_t g_stop_asked = 0;
bool g_catching = false;
struct sigaction g_before {};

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

void catch_stop_requests() {
  if (g_catching) return;
  struct sigaction before {};
  if (sigaction(SIGTSTP, nullptr, &before) != 0) return;
  // Ignored (a shell without job control) or handled by the program itself:
  // not ours to change.
  if (before.sa_handler != SIG_DFL) return;
  g_before = before;
  g_stop_asked = 0;
  g_catching = install();
}

void release_stop_requests() {
  if (!g_catching) return;
  sigaction(SIGTSTP, &g_before, nullptr);
  g_catching = false;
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

  SDL_ShowWindow(g_state.window);
  SDL_RaiseWindow(g_state.window);
  if (had_focus) SDL_SetWindowInputFocus(g_state.window);
  // Inactive until the next event handling, so the core's next poll lets
  // the mouse go and the one after takes it again, grab and all.
  g_state.just_continued = true;
  g_state.send_whole = true;
  return true;
}

}  // namespace plimko::window::sdl
#endif
