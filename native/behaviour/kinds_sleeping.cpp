// Sleeping ambushers: kinds that lie still until the hero comes near or the pass is asleep.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_mimic(KindCtx &c) {
    stand_still(c);
}

void step_heap(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
