// Which way frames reach the screen over SDL.
#include "window/sdl/sdl_present_path.h"

#include <gtest/gtest.h>

namespace plimko::window::sdl {
namespace {

TEST(PresentChoice, OverrideFromTheEnvironment) {
  EXPECT_EQ(parse_present_override(nullptr), PresentOverride::kNone);
  EXPECT_EQ(parse_present_override(""), PresentOverride::kNone);
  EXPECT_EQ(parse_present_override("surface"), PresentOverride::kSurface);
  EXPECT_EQ(parse_present_override("renderer"), PresentOverride::kRenderer);
  for (const char* bad : {"Surface", "renderer ", "gl", "1"})
    EXPECT_EQ(parse_present_override(bad), PresentOverride::kInvalid) << bad;
}

TEST(PresentChoice, RendererWaitsOnlyWhereTheDriverSaysSo) {
  struct Case {
    RendererFacts facts;
    bool waits;
  };
  const Case cases[] = {
      {{false, "opengl", true, 1}, false},     // never started
      {{true, "opengl", true, 1}, true},       // GLX or EGL swap control
      {{true, "opengl", true, 0}, false},      // a virtual X server: SDL's own sleep
      {{true, "opengles2", true, 1}, true},    // Wayland
      {{true, "opengles2", false, 1}, false},  // vsync not on
      // OpenGL ES is OpenGL here too: the swap interval decides.
      {{true, "opengles2", true, 0}, false},
      {{true, "opengles", true, 1}, true},
      {{true, "opengles", true, 0}, false},
      {{true, "direct3d11", true, 0}, true},  // no GL context to ask
      {{true, "direct3d11", false, 0}, false},
      {{true, "software", false, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(renderer_waits_for_retrace(c.facts), c.waits)
        << c.facts.name << " started " << c.facts.started << " vsync " << c.facts.vsync_flag
        << " interval " << c.facts.gl_swap_interval;
}

TEST(PresentChoice, PathFromOverrideAndRetrace) {
  EXPECT_EQ(choose_present_path(PresentOverride::kNone, true), PresentPath::kRenderer);
  EXPECT_EQ(choose_present_path(PresentOverride::kNone, false), PresentPath::kSurface);
  EXPECT_EQ(choose_present_path(PresentOverride::kSurface, true), PresentPath::kSurface);
  EXPECT_EQ(choose_present_path(PresentOverride::kRenderer, false), PresentPath::kRenderer);
}

// On a display faster than the loop each frame stays up for n retraces, and
// the clock's period is all n of them: at 120 Hz the demo still runs at 60.
TEST(FrameTiming, EachFrameIsTheRetracesItStaysUpFor) {
  struct Case {
    int hz, retraces;
    long long period_us;
  };
  const Case cases[] = {
      {60, 1, 16666},  {75, 1, 13333},  {120, 2, 16666}, {144, 2, 13888},
      {165, 3, 18181}, {240, 4, 16666}, {30, 1, 33333},
  };
  for (const Case& c : cases) {
    const FrameTiming t = frame_timing(c.hz);
    EXPECT_EQ(t.retraces, c.retraces) << c.hz << " Hz";
    EXPECT_EQ(t.period.count(), c.period_us) << c.hz << " Hz";
  }
  EXPECT_EQ(frame_timing(0).period.count(), 0);  // unknown
  EXPECT_EQ(frame_timing(-5).retraces, 1);
}

// Without swap control a picture is presented once per retrace it stays up,
// so the frame still lasts n retraces; with it, or when the clock paces,
// once.
TEST(FrameTiming, RendererPresentsEachPictureOncePerRetraceWithoutSwapControl) {
  EXPECT_EQ(presents_per_frame(true, 2, false), 2);
  EXPECT_EQ(presents_per_frame(true, 4, false), 4);
  EXPECT_EQ(presents_per_frame(true, 2, true), 1);
  EXPECT_EQ(presents_per_frame(false, 2, false), 1);
  EXPECT_EQ(presents_per_frame(true, 1, false), 1);
  EXPECT_EQ(presents_per_frame(true, 0, false), 1);
}

}  // namespace
}  // namespace plimko::window::sdl
