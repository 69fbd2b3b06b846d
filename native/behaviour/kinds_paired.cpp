// Paired and watching kinds.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_seraph(KindCtx &c) {
    stand_still(c);
}

void step_hulk(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
