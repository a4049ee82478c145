// Under Wine (PLIMKO_E2E_WINDOWS) each test program, which CTest runs for a
// single test, ends the Wine session it started on its way out, so that no
// Wine process of one test lingers into the next, nor holds CTest's output
// pipes open after the test has ended.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"

namespace e2e {
namespace {

class WineSession : public testing::Environment {
 public:
  void TearDown() override {
    Launch launch;
    launch.argv = {"wineserver", "-k"};
    // The prefix scripts/lib/wine-run runs the program in.
    const char* prefix = std::getenv("PLIMKO_WINEPREFIX");
    launch.env = {{"WINEPREFIX", prefix && *prefix ? std::string(prefix)
                                                   : (*windows_build() / "wine-prefix").string()}};
    Child(launch).wait_for_end(Millis(10000));
  }
};

const bool registered =
    program_is_windows() && testing::AddGlobalTestEnvironment(new WineSession) != nullptr;

}  // namespace
}  // namespace e2e
