// The real program on Xvfb, driven by xdotool and read back from the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <thread>

#include "harness.h"
#include "present_log.h"
#include "program_on_x.h"
#include "scene.h"

namespace e2e {
namespace {

class PlimkoOnX : public ProgramOnX {
 protected:
  void start(int width = kPictureWidth, int height = kPictureHeight, bool with_images = true,
             const Env& env = {}) {
    if (with_images) {
      write_bmp(dir() / "plimko1.png", sheet_);
      write_bmp(dir() / "plimko pic.png", background_);
      scene_ = scene_picture(&background_, &sheet_);
    } else {
      scene_ = scene_picture(nullptr, nullptr);
    }
    ProgramOnX::start(env, width, height);
  }

  void TearDown() override {
    // A stopped program would not end on SIGTERM.
    if (program_ && program_->running()) ::kill(program_->pid(), SIGCONT);
    if (presents_) ::munmap(presents_, sizeof(PresentLog));
    other_.reset();
    ProgramOnX::TearDown();
  }

  // The environment that preloads the present counter, its file mapped here.
  Env counting_presents() {
    const std::filesystem::path path = dir() / "presents";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, sizeof(PresentLog)), 0);
    void* p = ::mmap(nullptr, sizeof(PresentLog), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    EXPECT_NE(p, MAP_FAILED);
    if (p != MAP_FAILED) presents_ = static_cast<PresentLog*>(p);
    return {{"LD_PRELOAD", PLIMKO_COUNT_PRESENTS},
            {kPresentLogVariable, path.string()},
            // The preloaded library comes before ASan's runtime in sanitized builds.
            {"ASAN_OPTIONS", asan_options_with_preload()}};
  }
  uint64_t logged(const uint64_t& field) const { return __atomic_load_n(&field, __ATOMIC_ACQUIRE); }

  // Three sample pixels decide that the start-up picture is there: the bottom-right corner, a spot
  // on the right, and one on the character at (150, 150). They only end the wait; callers use
  // frame_problems() for the full comparison.
  Image settled_start() {
    return settled(
        [&](const Image& p) {
          for (auto [x, y] : {std::pair{319, 239}, {300, 100}, {kHeroX + 3, kHeroY + 6}})
            if (p.at(x, y) != scene_.at(x, y)) return false;
          return true;
        },
        "the start-up picture");
  }

  // Everything on the picture for a mouse position: the scene outside the
  // number boxes, white-on-black boxes of the right widths, the dot; with
  // digits, the numbers' values too (learning shapes from the known ones).
  std::string frame_problems(const Image& picture, int mouse_x, int mouse_y,
                             Digits* digits = nullptr) {
    // The order matches kNumberX, so one index serves text, box and position. The colour is
    // computed from scene_, not from the screenshot, so neither the dot nor a number drawn over
    // that pixel can influence the expected value.
    const std::array<std::string, 6> texts = {
        std::to_string(kHeroX),
        std::to_string(kHeroY),
        std::to_string(colour_value(scene_.at(mouse_x, mouse_y))),
        std::to_string(mouse_x),
        std::to_string(mouse_y),
        "0"};
    const auto boxes = number_boxes(texts);
    const Box dot = dot_square(mouse_x, mouse_y);
    // A pixel is excused only if it lies in the dot's square and is really cyan. Any other colour
    // inside the square is still compared with the scene or counted in a box.
    const auto under_dot = [&](int x, int y) {
      return dot.contains(x, y) && picture.at(x, y) == kCyan;
    };
    // The scene comparison skips the number boxes, which the loop below checks by colour count
    // instead.
    std::string problems = differences(picture, scene_, [&](int x, int y) {
      return under_dot(x, y) || std::any_of(boxes.begin(), boxes.end(),
                                            [&](const Box& b) { return b.contains(x, y); });
    });
    problems += dot_problems(picture, scene_, mouse_x, mouse_y);
    // A box passes when it holds some white, some black and nothing else. Scene pixels showing
    // through, or a blank box, therefore count as a problem.
    for (size_t i = 0; i < boxes.size(); ++i) {
      long white = 0, black = 0, other = 0;
      const Box& b = boxes[i];
      for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x) {
          if (under_dot(x, y)) continue;
          const uint32_t c = picture.at(x, y);
          (c == kWhite ? white : c == kBlack ? black : other)++;
        }
      if (!white || !black || other)
        problems += "box of \"" + texts[i] + "\" at x=" + std::to_string(b.x) + ": " +
                    std::to_string(white) + " white, " + std::to_string(black) + " black, " +
                    std::to_string(other) + " other pixels; ";
    }
    if (digits) {
      // Numbers under the dot are partly hidden: skip them.
      for (size_t i : {0, 1, 3, 4, 5})
        if (!boxes[i].overlaps(dot)) problems += digits->learn(picture, kNumberX[i], texts[i]);
      // The colour value is read with shapes learnt from the five other numbers and is never
      // learnt from itself. That order makes it an independent check of what the program computed.
      if (!boxes[2].overlaps(dot)) {
        const std::string shown = digits->read(picture, kNumberX[2]);
        if (shown != texts[2])
          problems += "colour under the mouse reads " + shown + " not " + texts[2];
      }
    }
    return problems;
  }

  // Equal digits look equal, different ones differ: "147", "144" and the
  // zeros of the mouse position and the animation frame.
  static void expect_start_digits(const Image& picture) {
    // Index 0 holds 147 and index 1 holds 144, so the cells to compare are 1-4-7 and 1-4-4. The
    // size assertions must come before the indexing below.
    const auto hero_x = cells_from(picture, kNumberX[0]);
    const auto hero_y = cells_from(picture, kNumberX[1]);
    ASSERT_EQ(hero_x.size(), 3u);
    ASSERT_EQ(hero_y.size(), 3u);
    EXPECT_TRUE(hero_x[0] == hero_y[0]) << "the two 1s differ";
    EXPECT_TRUE(hero_x[1] == hero_y[1] && hero_y[1] == hero_y[2]) << "the 4s differ";
    EXPECT_FALSE(hero_x[2] == hero_y[2]) << "7 looks like 4";
    EXPECT_FALSE(hero_x[0] == hero_x[1]) << "1 looks like 4";
    for (int i : {3, 4, 5}) {
      const auto zero = cells_from(picture, kNumberX[i]);
      ASSERT_EQ(zero.size(), 1u) << "number " << i;
      // Number 3 is the reference zero. Its own turn comes first in the loop, so its size has been
      // asserted before its cell is used.
      EXPECT_TRUE(zero[0] == cells_from(picture, kNumberX[3])[0]) << "zeros differ";
      for (const Cell& other : hero_x) EXPECT_FALSE(zero[0] == other) << "0 looks like 1, 4 or 7";
    }
  }

  std::unique_ptr<Child> other_;
  PresentLog* presents_ = nullptr;
  Image background_ = test_background();
  Image sheet_ = test_sheet();
  Image scene_;
};

TEST_F(PlimkoOnX, StartsWithBackgroundCharacterNumbersAndDotOverTheWholeScreen) {
  start();
  const Image picture = settled_start();
  EXPECT_EQ(frame_problems(picture, 0, 0), "");
  expect_start_digits(picture);

  const auto window = server_->window_of(program_->pid());
  ASSERT_TRUE(window) << "no window with the program's _NET_WM_PID";
  EXPECT_TRUE(window->viewable);
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  EXPECT_EQ(window->width, kPictureWidth);
  EXPECT_EQ(window->height, kPictureHeight);
  // An unset name and an empty one both pass.
  EXPECT_EQ(window->wm_name.value_or(""), "");
  EXPECT_EQ(window->net_wm_name.value_or(""), "");
}

// What the first present shows is the whole start-up picture, bands and
// all, and nothing was sent before it: the program stops itself right after
// that present and the screen is read then (the server's root, not black,
// would show through anything left unsent). The window asked a window
// manager for the whole screen before it mapped, so going full screen
// neither makes its pixels again nor sends the whole window a second time.
TEST_F(PlimkoOnX, FirstPresentShowsTheWholePictureAndTheWindowIsSentWholeOnce) {
  if (program_is_windows()) GTEST_SKIP() << "the present counter is preloaded into Linux programs";
  Env env = counting_presents();
  ASSERT_TRUE(presents_);
  env.push_back({kStopAfterPresentsVariable, "1"});
  // Scaled by 2 with bands on every side.
  start(700, 500, true, env);
  ASSERT_TRUE(wait_until([&] { return stopped(program_->pid()); }, Millis(10000)))
      << "never stopped after its first present";
  EXPECT_EQ(logged(presents_->presents), 1u);
  EXPECT_EQ(logged(presents_->whole_window_sends), 1u);
  last_screen_ = server_->screenshot();
  Image first;
  EXPECT_EQ(extract_picture(last_screen_, first), "");
  EXPECT_EQ(frame_problems(first, 0, 0), "");
  const auto window = server_->window_of(program_->pid());
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->asks_full_screen);

  // Half a second on, past the point where full screen used to be asked for.
  ASSERT_EQ(::kill(program_->pid(), SIGCONT), 0);
  ASSERT_TRUE(wait_until([&] { return logged(presents_->presents) >= 30; }, Millis(5000)));
  EXPECT_EQ(logged(presents_->surfaces_made), 1u);
  EXPECT_EQ(logged(presents_->whole_window_sends), 1u);
  EXPECT_EQ(frame_problems(settled_start(), 0, 0), "");
  click_and_expect_status_zero();
}

// The renderer path (Wayland, Windows, a 30-bit X screen) shows nothing
// before the first picture either: no black frame first.
TEST_F(PlimkoOnX, OnTheRendererPathTooTheFirstPresentIsTheWholePicture) {
  if (program_is_windows()) GTEST_SKIP() << "the present counter is preloaded into Linux programs";
  Env env = counting_presents();
  ASSERT_TRUE(presents_);
  for (auto& [name, value] : env)  // Mesa's allocations outlive its unloading
    if (name == "ASAN_OPTIONS") value = asan_options_without_leak_checks();
  env.push_back({kStopAfterPresentsVariable, "1"});
  env.push_back({"PLIMKO_PRESENT", "renderer"});
  start(700, 500, true, env);
  ASSERT_TRUE(wait_until([&] { return stopped(program_->pid()); }, Millis(10000)))
      << "never stopped after its first present";
  EXPECT_EQ(logged(presents_->presents), 1u);
  EXPECT_STREQ(presents_->renderer, "opengl") << "presented through a renderer";
  last_screen_ = server_->screenshot();
  Image first;
  EXPECT_EQ(extract_picture(last_screen_, first), "");
  EXPECT_EQ(frame_problems(first, 0, 0), "");
  ASSERT_EQ(::kill(program_->pid(), SIGCONT), 0);
  click_and_expect_status_zero();
}

TEST_F(PlimkoOnX, DotFollowsRelativeMotionHeldInsideThePicture) {
  struct Move {
    int dx, dy;  // sent
    int x, y;    // where the dot must be
    const char* why;
  };
  // Moves are relative, so each row starts where the previous one ended: (123, 45) plus (-56, 44)
  // gives (67, 89). Changing or reordering a row shifts the expected positions of those after it,
  // up to the next move that is held at a corner.
  const Move moves[] = {
      {123, 45, 123, 45, "first move; digits 1-5 learnt"},
      {-56, 44, 67, 89, "digits 6-9 learnt"},
      {-55, -77, 12, 12, "over the first number: the colour is the picture's, not the text's"},
      {138, 138, 150, 150, "over the character"},
      {8, 15, 158, 165, "over a key-coloured hole in the character: the background's colour"},
      {-5, -15, 153, 150, "over a black pixel of the character: 0"},
      {1000, 1000, 319, 239, "held at the bottom-right corner"},
      {-30, -40, 289, 199, "leaves the corner at once: no hidden overshoot"},
      {-1000, -1000, 0, 0, "held at the top-left corner"},
  };
  start();
  settled_start();
  Digits digits;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.why);
    // The "--" keeps xdotool from taking a negative distance for an option.
    xdotool({"mousemove_relative", "--", std::to_string(m.dx), std::to_string(m.dy)});
    // If the program kept the overshoot, the move after the bottom-right corner would go from
    // about (1153, 1150) to (1123, 1110) and the dot would stay in the corner, so this wait would
    // fail.
    const Image picture = settled_dot(m.x, m.y);
    EXPECT_EQ(frame_problems(picture, m.x, m.y, &digits), "");
  }
  // The first two moves already show all ten digits: 147, 144, 123, 45 and 0 give 0 to 5 and 7,
  // then 67 and 89 add 6, 8 and 9.
  EXPECT_EQ(digits.known(), 10u);
  EXPECT_EQ(digits.ambiguities(), "");
}

struct ButtonCase {
  const char* name;
  int button;  // X button number
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of its raw bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << c.name;
}

// PlimkoOnX already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlimkoClick : public PlimkoOnX, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PlimkoClick, HeldButtonEndsTheProgramWithStatusZero) {
  start();
  settled_start();
  click(GetParam().button);
  expect_ends_with_status_zero();
}

INSTANTIATE_TEST_SUITE_P(Buttons, PlimkoClick,
                         ::testing::Values(ButtonCase{"Left", 1}, ButtonCase{"Right", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlimkoOnX, IgnoresCloseRequestsAndKeepsDrawing) {
  start();
  settled_start();
  const auto window = server_->window_of(program_->pid());
  ASSERT_TRUE(window);
  // Otherwise a window manager would kill the client instead of asking.
  EXPECT_TRUE(window->takes_close_requests);
  server_->request_close(window->id);
  server_->request_close(window->id);
  // Here the timeout is the good outcome: wait_for_end() returns nullopt while the program lives.
  EXPECT_FALSE(program_->wait_for_end(Millis(700))) << "ended on a close request";
  ASSERT_TRUE(program_->running());

  xdotool({"mousemove_relative", "40", "30"});
  // A dot at the new place shows that the loop still reads the mouse and draws, not merely that
  // the process exists.
  EXPECT_EQ(frame_problems(settled_dot(40, 30), 40, 30), "");
  click(1);
  expect_ends_with_status_zero();
}

TEST_F(PlimkoOnX, HeldKeysDoNothingWhileAnotherWindowHasFocus) {
  start();
  const Image before = settled_start();
  ASSERT_EQ(frame_problems(before, 0, 0), "");
  const auto ours = server_->window_of(program_->pid());
  ASSERT_TRUE(ours);

  Launch message;
  message.argv = {"xmessage", "-geometry", "100x50+210+180", "elsewhere"};
  message.env = {{"DISPLAY", server_->display()}};
  other_ = std::make_unique<Child>(message);
  std::optional<WindowInfo> theirs;
  // Waits for a viewable window, since giving the focus to one not yet mapped is an X error.
  ASSERT_TRUE(wait_until(
      [&] { return (theirs = server_->window_of_class("Xmessage")).has_value(); }, Millis(10000)));
  // The program has the keyboard first, as when a player switches away.
  server_->focus(ours->id);
  server_->focus(theirs->id);
  ASSERT_EQ(server_->focused_window(), theirs->id);

  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(Millis(500));  // held for about 30 frames
  xdotool({"keyup", "Right"});
  ASSERT_TRUE(program_->running());

  // xmessage sits on top wherever it is; the rest must be unchanged.
  const Box covered{theirs->x - 2, theirs->y - 2, theirs->width + 4, theirs->height + 4};
  const auto under_message = [&](int x, int y) { return covered.contains(x, y); };
  // The predicate accepts any picture, but settled() still demands two equal ones 80 ms apart, so
  // a character in motion would not pass as settled.
  EXPECT_EQ(differences(settled([](const Image&) { return true; }, "the unfocused program"), before,
                        under_message),
            "");
  // With the keyboard back, what it draws now still has the character at rest.
  server_->focus(ours->id);
  EXPECT_EQ(differences(settled([](const Image&) { return true; }, "the refocused program"), before,
                        under_message),
            "");
}

// With no compositor, a window that covered the picture and its black bands
// leaves its image behind when it goes, unless the program draws all of it
// again: the bands too.
TEST_F(PlimkoOnX, AnExposedWindowIsDrawnAgainBandsAndAll) {
  start(700, 500);  // scaled by 2: bands of 30 pixels left and right, 10 above and below
  const Image before = settled_start();
  ASSERT_EQ(frame_problems(before, 0, 0), "");

  Launch message;
  message.argv = {"xmessage", "-geometry", "200x120+0+0", "over the band"};
  message.env = {{"DISPLAY", server_->display()}};
  other_ = std::make_unique<Child>(message);
  ASSERT_TRUE(
      wait_until([&] { return server_->window_of_class("Xmessage").has_value(); }, Millis(10000)));
  std::this_thread::sleep_for(Millis(300));  // drawn, over both
  other_.reset();
  ASSERT_TRUE(
      wait_until([&] { return !server_->window_of_class("Xmessage").has_value(); }, Millis(5000)));

  // settled() takes only a screen whose bands are black around the picture.
  const Image after = settled([](const Image&) { return true; }, "the window drawn again");
  ASSERT_GT(after.width, 0);
  EXPECT_EQ(differences(after, before, [](int, int) { return false; }), "");
  click_and_expect_status_zero();
}

TEST_F(PlimkoOnX, RunsWithoutImagesAndAClickEndsIt) {
  start(kPictureWidth, kPictureHeight, false);
  const Image first = settled(
      [](const Image& p) {
        // With no scene to compare against, a white pixel in the middle row of the first number's
        // three cells shows that the numbers are drawn.
        for (int x = kNumberX[0]; x < kNumberX[0] + 3 * kCellWidth; ++x)
          if (p.at(x, kNumberY + kCellHeight / 2) == kWhite) return true;
        return false;
      },
      "numbers on black");
  expect_start_digits(first);
  // Nothing covers or clears the screen without a background: the dot
  // leaves its old positions lit, and the rest stays black.
  xdotool({"mousemove_relative", "40", "30"});
  const Image moved = settled_dot(40, 30);
  EXPECT_EQ(moved.at(0, 0), kCyan);
  EXPECT_EQ(moved.at(40, 30), kCyan);
  long lit = 0;
  for (int y = 0; y < moved.height; ++y)
    for (int x = 0; x < moved.width; ++x) {
      // Leaves out the whole band of number rows and the squares reaching 2 pixels from each dot
      // centre; the one at (0, 0) is cut off by the screen's edges.
      const bool row = y >= kNumberY && y < kNumberY + kCellHeight;
      const bool dots = (x <= 2 && y <= 2) || (std::abs(x - 40) <= 2 && std::abs(y - 30) <= 2);
      lit += !row && !dots && moved.at(x, y) != kBlack;
    }
  EXPECT_EQ(lit, 0);
  click(1);
  expect_ends_with_status_zero();
}

TEST_F(PlimkoOnX, ScalesByTheLargestWholeNumberCentredOnBlack) {
  // 1280/320 is 4 and 1024/240 is a little over 4, so the scale is 4. The picture is then
  // 1280x960, which leaves 64 rows, 32 above and 32 below.
  start(1280, 1024);
  const Image picture = settled_start();
  EXPECT_EQ(frame_problems(picture, 0, 0), "");
  const auto window = server_->window_of(program_->pid());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 1024);
  // Directly on the screen: black bands of 32 rows, 4x4 blocks from row 32.
  const Image screen = last_screen_;
  long lit_in_bands = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      lit_in_bands += (y < 32 || y >= 992) && screen.at(x, y) != kBlack;
  EXPECT_EQ(lit_in_bands, 0);
  Image again;
  EXPECT_EQ(extract_picture(screen, again), "");
  // Picture pixel (10, 100), clear of the dot at (0, 0), is the block at
  // (40, 32 + 400).
  EXPECT_EQ(screen.at(40, 432), background_.at(10, 300));
  EXPECT_EQ(screen.at(43, 435), background_.at(10, 300));
  EXPECT_EQ(screen.at(1276, 988), background_.at(319, 439));
  EXPECT_EQ(screen.at(1279, 991), background_.at(319, 439));
}

struct NoDisplayCase {
  const char* name;
  bool display_unset;  // else a display number nobody serves
  bool runtime_dir;    // XDG_RUNTIME_DIR set, as in a desktop session
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class PlimkoWithoutX : public ::testing::TestWithParam<NoDisplayCase> {};

// Takes the first number from 300 up that has neither a socket nor a lock file, so a server that
// is starting or has left either behind is passed over.
std::string unused_display() {
  for (int n = 300;; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
}

TEST_P(PlimkoWithoutX, SaysSoInOneLineAndExitsWithStatusOne) {
  const NoDisplayCase& c = GetParam();
  // Declared before the Child, so the program is ended before its working directory is removed.
  TempDir dir;
  write_bmp(dir.path() / "plimko1.png", test_sheet());
  write_bmp(dir.path() / "plimko pic.png", test_background());
  std::filesystem::create_directory(dir.path() / "runtime");
  std::filesystem::permissions(dir.path() / "runtime", std::filesystem::perms::owner_all);
  Launch launch;
  launch.argv = program_command();
  launch.cwd = dir.path();
  // nullopt removes a variable, so a desktop session running the tests cannot pass on its Wayland
  // display or a chosen SDL driver.
  launch.env = {{"DISPLAY", c.display_unset ? std::nullopt : std::optional(unused_display())},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"SDL_VIDEODRIVER", std::nullopt},
                {"XDG_RUNTIME_DIR",
                 c.runtime_dir ? std::optional((dir.path() / "runtime").string()) : std::nullopt}};
  launch.err = dir.path() / "stderr.txt";
  Child program(launch);
  const auto ending = program.wait_for_end(Millis(10000));
  ASSERT_TRUE(ending) << "still running without a display";
  // Both parts are needed: for a killed process code holds the signal number, so death by signal 1
  // would also give code 1.
  EXPECT_TRUE(ending->exited && ending->code == 1) << ending->describe();
  const std::string err = read_text(dir.path() / "stderr.txt");
  // One newline in total, together with the required start and the newline at the end, means the
  // message is all of stderr.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(err.starts_with("plimko: cannot open the display:")) << err;
  EXPECT_TRUE(err.ends_with("\n")) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PlimkoWithoutX,
    ::testing::Values(NoDisplayCase{"Unserved", false, true}, NoDisplayCase{"Unset", true, true},
                      // As over ssh or in a container: no session runtime directory either.
                      NoDisplayCase{"UnsetNoRuntimeDir", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
