// The demo's globals, in one record.
#pragma once

#include <cstdint>
#include <string>

namespace plimko {

struct DemoState {
  int32_t mode;
  int32_t frame;
  int32_t tick;
  int32_t ticksPerFrame;
  int32_t heroX;
  int32_t heroY;
  int32_t mouseX;
  int32_t mouseY;
  int32_t probeColour;
  int32_t keyColour;
};

extern DemoState demo;

// Sprite slots.
inline constexpr int SHEET = 0;
inline constexpr int BACKDROP = 1;

// Character modes.
inline constexpr int32_t ModeInPlace = 0;
inline constexpr int32_t ModeWalk = 1;
inline constexpr int32_t ModeJumpRight = 2;

// Start-up steps 1 to 9: everything before the frame loop. Returns false when
// no display could be opened, after printing why and releasing what was taken.
bool start_up();
// One iteration of the frame loop: input step, composition, mode dispatch.
void run_iteration();

void input_step();
void compose_frame();
void dispatch_mode();
void walk_step();
void in_place_step();
void jump_right_step();
[[noreturn]] void shutdown();

// A line on stderr; on Windows in a message box instead when stderr leads
// nowhere (a program started from the desktop).
void tell_user(const std::string& line);

}  // namespace plimko
