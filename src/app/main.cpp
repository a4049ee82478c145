/*
 * Exits with failure when start_up() fails; otherwise iterates until shutdown() exits.
 */
#include <cstdlib>

#include "demo_state.h"

int main() {
  if (!plimko::start_up()) return EXIT_FAILURE;
  for (;;) plimko::run_iteration();
}
