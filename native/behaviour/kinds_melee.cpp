// Melee wind-up kinds: close in, wind up and strike.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_wisp(KindCtx &c) {
    stand_still(c);
}

void step_warden(KindCtx &c) {
    stand_still(c);
}

void step_lasher(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
