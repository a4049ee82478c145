// The demo on sway (wlroots), headless, its output read back with grim.
// sway's pixman renderer scales a surface by nearest neighbour, so a
// picture drawn at scale 1 and stretched would look exact here too: the
// buffer scale the demo gives its surface is checked as well.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "program_on_x.h"
#include "scene.h"

namespace e2e {
namespace {

// Each case runs sway on a headless output of 800x600 times the scale, starts the program as its
// Wayland client, and takes grim screenshots until a whole picture with its first number can be
// read. That picture is compared with the expected scene, then the program is ended and its logged
// Wayland requests are searched. Config, images, logs and the socket all live in one temporary
// directory, and the socket's name has to be found before any client can be started.
constexpr const char* kUser = "plimko-e2e";  // sway refuses to run as root

// grim's binary PPM (P6, 8 bits a channel).
Image read_ppm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  if (!(in >> magic >> width >> height >> max) || magic != "P6" || max != 255 || width <= 0 ||
      height <= 0)
    return Image();
  // The extraction above stops at the single whitespace byte that ends the header; left unread, it
  // would shift every colour channel by one byte.
  in.get();
  std::string bytes(static_cast<size_t>(width) * height * 3, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return Image();
  Image image(width, height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Plain char may be signed, so a channel above 127 could come out negative without this cast.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + 3 * i);
    image.pixels[i] = rgb(p[0], p[1], p[2]);
  }
  return image;
}

class OnSway : public ::testing::TestWithParam<int> {
 protected:
  const std::filesystem::path& dir() const { return dir_.path(); }

  void SetUp() override {
    const int scale = GetParam();
    std::vector<std::string> as_user;
    if (::geteuid() == 0) {
      const std::string add =
          std::string("useradd --system --no-create-home --shell /usr/sbin/nologin ") + kUser;
      if (!::getpwnam(kUser)) {
        ASSERT_EQ(std::system(add.c_str()), 0);
      }
      // Stays empty when not root, so sway then runs directly as the current user.
      as_user = {"runuser", "-u", kUser, "--"};
    }
    runtime_ = dir() / "runtime";
    // sway makes its socket in here. When it runs as kUser, that user has to be able to pass
    // through the outer directory (0755) and own this one, hence the chown below.
    std::filesystem::create_directory(runtime_);
    ::chmod(dir().c_str(), 0755);
    ::chmod(runtime_.c_str(), 0700);
    if (const passwd* user = ::getpwnam(kUser); user && ::geteuid() == 0) {
      ASSERT_EQ(::chown(runtime_.c_str(), user->pw_uid, user->pw_gid), 0);
    }
    {
      // The inner block closes the stream, so the config is fully written before sway starts. At
      // scale 2 it asks for 1600x1200, which leaves clients a logical 800x600.
      std::ofstream config(dir() / "sway.conf");
      config << "output HEADLESS-1 resolution " << 800 * scale << "x" << 600 * scale << " scale "
             << scale << "\n";
    }
    ::chmod((dir() / "sway.conf").c_str(), 0644);
    Launch sway;
    sway.argv = as_user;
    sway.argv.insert(sway.argv.end(), {"sway", "-c", (dir() / "sway.conf").string()});
    sway.env = {{"XDG_RUNTIME_DIR", runtime_.string()},
                {"WAYLAND_DISPLAY", std::nullopt},
                {"DISPLAY", std::nullopt},
                {"WLR_BACKENDS", "headless"},
                {"WLR_RENDERER", "pixman"},
                {"WLR_LIBINPUT_NO_DEVICES", "1"}};
    sway.err = dir() / "sway.log";
    sway_ = std::make_unique<Child>(sway);
    // Also stops waiting when sway exits, so a failed start is reported at once with its log
    // instead of after 15 seconds.
    ASSERT_TRUE(wait_until(
        [&] {
          // A lock file such as wayland-1.lock sits beside the socket wayland-1 and must not be
          // taken for it.
          for (const auto& e : std::filesystem::directory_iterator(runtime_))
            if (e.path().filename().string().starts_with("wayland-") &&
                e.path().extension() != ".lock")
              socket_ = e.path().filename().string();
          return !socket_.empty() || !sway_->running();
        },
        Millis(15000)));
    ASSERT_FALSE(socket_.empty()) << "sway did not start:\n" << read_text(dir() / "sway.log");

    write_bmp(dir() / "plimko1.png", sheet_);
    write_bmp(dir() / "plimko pic.png", background_);
    Launch launch;
    launch.argv = program_command();
    launch.cwd = dir();
    launch.env = client_env();
    launch.env.push_back({"SDL_VIDEODRIVER", "wayland"});
    launch.env.push_back({"WAYLAND_DEBUG", "client"});  // the requests, on stderr
    launch.env.push_back({"ASAN_OPTIONS", asan_options_without_leak_checks()});
    launch.err = dir() / "requests.txt";
    program_ = std::make_unique<Child>(launch);
  }

  void TearDown() override {
    if (HasFailure()) std::cerr << "sway's log:\n" << read_text(dir() / "sway.log") << "\n";
    // The client goes before its compositor, so it never sees the connection break.
    program_.reset();
    sway_.reset();
  }

  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;

  // Only useful once SetUp has filled in socket_.
  Env client_env() const {
    return {{"XDG_RUNTIME_DIR", runtime_.string()},
            {"WAYLAND_DISPLAY", socket_},
            {"DISPLAY", std::nullopt}};
  }

  Image screenshot() {
    Launch grim;
    grim.argv = {"grim", "-t", "ppm", (dir() / "shot.ppm").string()};
    grim.env = client_env();
    Child shot(grim);
    const auto ending = shot.wait_for_end(Millis(10000));
    if (!ending || !ending->exited || ending->code != 0) return Image();
    return read_ppm(dir() / "shot.ppm");
  }

  // Declared first and so destroyed last, after the children that use the directory.
  TempDir dir_;
  std::filesystem::path runtime_;
  std::string socket_;
  std::unique_ptr<Child> sway_;
  std::unique_ptr<Child> program_;
  Image background_ = test_background();
  Image sheet_ = test_sheet();
};

TEST_P(OnSway, DrawsAtTheOutputsScaleAndThePictureIsExact) {
  const int scale = GetParam();
  Image picture;
  std::string problems = "no screenshot";
  const bool exact = wait_until(
      [&] {
        const Image screen = screenshot();
        // Also catches a failed grim run, whose empty image leads to another try.
        if (screen.width != 800 * scale) return false;
        problems = extract_picture(screen, picture);
        // Three cells mean that the first number, three digits long, is already drawn.
        return problems.empty() && cells_from(picture, kNumberX[0]).size() == 3;
      },
      Millis(15000), Millis(200));
  EXPECT_TRUE(exact) << problems;
  // The lambda picks out the band of printed numbers and the cyan pixels of the dot.
  EXPECT_EQ(differences(picture, scene_picture(&background_, &sheet_),
                        [&](int x, int y) {
                          return (y >= kNumberY && y < kNumberY + kCellHeight) ||
                                 picture.at(x, y) == kCyan;
                        }),
            "");
  ::kill(program_->pid(), SIGTERM);
  // The log is read only after the program has ended, when nothing more can be added to it.
  ASSERT_TRUE(program_->wait_for_end(Millis(3000)));
  const std::string requests = read_text(dir() / "requests.txt");
  const std::string asked = "set_buffer_scale(" + std::to_string(scale) + ")";
  // A surface's buffer scale is 1 by default in Wayland, so no request is demanded at that scale.
  if (scale > 1) {
    EXPECT_NE(requests.find(asked), std::string::npos) << "the surface was never given " << asked;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, OnSway, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Gives At100, At200 and At300.
                           return "At" + std::to_string(info.param * 100);
                         });

}  // namespace
}  // namespace e2e
