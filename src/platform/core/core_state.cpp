/*
 * Defines the one shared CORE record, which reset() replaces whole, freeing its sprites.
 */
#include "core/core_state.h"

namespace plimko::core {

CoreState CORE;

void reset() {
  CORE = CoreState{};
}

}  // namespace plimko::core
