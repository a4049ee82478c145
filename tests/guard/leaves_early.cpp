// A test program whose tests leave the process in the middle, as a test that
// reaches the demo's shutdown() does. With tests/support/test_main.cpp as its
// main it must fail however it leaves and whatever status it asks for:
// tests/guard/expect_caught.cmake runs each test and checks that it did.
#include <gtest/gtest.h>

#include <cstdlib>

TEST(LeavesEarly, ByExitWithStatusZero) {
  std::exit(0);
}

#ifdef PLIMKO_HAVE_QUICK_EXIT
TEST(LeavesEarly, ByQuickExitWithStatusZero) {
  std::quick_exit(0);
}
#endif
