// Which video drivers SDL is told to try.
#include "window/sdl/sdl_video_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace plimko::window::sdl {
namespace {

TEST(VideoDriver, NativeWaylandBeforeXwaylandUnlessTheUserChose) {
  struct Case {
    const char* videodriver;
    const char* runtime_dir;
    const char* wayland_display;
    const char* want;  // nullptr: SDL's own order
  };
  const Case cases[] = {
      {nullptr, "/run/user/1000", "wayland-0", "wayland,x11"},  // a desktop session
      {"", "/run/user/1000", "wayland-0", "wayland,x11"},       // empty is unset
      {"x11", "/run/user/1000", "wayland-0", nullptr},          // the user's choice stands
      {"wayland", nullptr, nullptr, nullptr},
      {nullptr, "/run/user/1000", nullptr, nullptr},  // X only, or wayland-0 found by SDL
      {nullptr, "/run/user/1000", "", nullptr},
      {nullptr, nullptr, "wayland-0", "x11"},  // no compositor can be reached
      {nullptr, "", nullptr, "x11"},
  };
  for (const Case& c : cases) {
    const char* got = preferred_video_drivers(c.videodriver, c.runtime_dir, c.wayland_display);
    const std::string name = std::string("SDL_VIDEODRIVER=") +
                             (c.videodriver ? c.videodriver : "-") +
                             " XDG_RUNTIME_DIR=" + (c.runtime_dir ? c.runtime_dir : "-") +
                             " WAYLAND_DISPLAY=" + (c.wayland_display ? c.wayland_display : "-");
    if (!c.want)
      EXPECT_EQ(got, nullptr) << name;
    else
      EXPECT_STREQ(got, c.want) << name;
  }
}

}  // namespace
}  // namespace plimko::window::sdl
