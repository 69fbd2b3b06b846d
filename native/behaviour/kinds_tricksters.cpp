// Ambushers and tricksters.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_cocoon(KindCtx &c) {
    stand_still(c);
}

void step_blinker(KindCtx &c) {
    stand_still(c);
}

void step_gargoyle(KindCtx &c) {
    stand_still(c);
}

void step_saint(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
