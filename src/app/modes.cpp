// The character's mode machine.
#include "demo_state.h"

namespace plimko {

// The modes arrive with the arrow keys; until then the character rests.
void dispatch_mode() {}

}  // namespace plimko
