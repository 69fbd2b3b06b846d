// Later melee and bursting kinds.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_slug(KindCtx &c) {
    stand_still(c);
}

void step_carrier(KindCtx &c) {
    stand_still(c);
}

void step_flailer(KindCtx &c) {
    stand_still(c);
}

void step_golem(KindCtx &c) {
    stand_still(c);
}

void step_thurifer(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
