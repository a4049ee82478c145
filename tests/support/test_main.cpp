// The main of every test program, in place of GoogleTest's own.
//
// A test that ends the process (the demo's shutdown() calls exit(0)) would
// otherwise end its whole test program with the status it passes, 0 as
// often as not, and CTest would count the run as passed with the tests after
// it never run. Here leaving by exit() or quick_exit() before RUN_ALL_TESTS
// has returned ends the program with kEndedEarly and one line on stderr
// instead, whatever the status asked for. A death test's child is meant to
// end inside its statement, so the guard stays off there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

// MinGW's C runtime before UCRT has no quick_exit(), so nothing can leave
// that way there.
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAVE_AT_QUICK_EXIT)
#define PLIMKO_GUARD_QUICK_EXIT 1
#endif

namespace {

// Not 0 or 1 (GoogleTest's passed and failed), not a shell's 126 or 127,
// and below 128, where statuses that stand for signals begin.
constexpr int kEndedEarly = 86;

std::string program_name = "test program";
std::atomic<bool> tests_finished{false};

void guard_against_leaving(const char* how) {
  if (tests_finished) return;
#if GTEST_HAS_DEATH_TEST
  if (::testing::internal::InDeathTestChild()) return;
#endif
  std::string during;
  if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
    during = std::string(" during ") + test->test_suite_name() + "." + test->name();
  std::fflush(stdout);  // what GoogleTest printed so far, the test's name among it
  std::fprintf(stderr,
               "%s: the process was ended before the tests finished (%s called from a test?)%s\n",
               program_name.c_str(), how, during.c_str());
  std::fflush(stderr);
  std::_Exit(kEndedEarly);
}

void on_exit() {
  guard_against_leaving("exit");
}

#ifdef PLIMKO_GUARD_QUICK_EXIT
void on_quick_exit() {
  guard_against_leaving("quick_exit");
}
#endif

// "app_tests" of ".../app_tests" or "...\app_tests.exe".
std::string name_of(const char* path) {
  std::string name = path && *path ? path : "test program";
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
  if (name.size() > 4 && name.ends_with(".exe")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  program_name = name_of(argc > 0 ? argv[0] : nullptr);
  ::testing::InitGoogleTest(&argc, argv);
  bool guarded = std::atexit(on_exit) == 0;
#ifdef PLIMKO_GUARD_QUICK_EXIT
  guarded = guarded && std::at_quick_exit(on_quick_exit) == 0;
#endif
  if (!guarded) {
    std::fprintf(stderr, "%s: cannot guard against leaving before the tests finish\n",
                 program_name.c_str());
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  tests_finished = true;
  return result;
}
