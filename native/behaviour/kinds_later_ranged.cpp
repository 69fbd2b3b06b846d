// Later ranged and casting kinds.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_lancer(KindCtx &c) {
    stand_still(c);
}

void step_drake(KindCtx &c) {
    stand_still(c);
}

void step_lodestone(KindCtx &c) {
    stand_still(c);
}

void step_chorister(KindCtx &c) {
    stand_still(c);
}

void step_mirror(KindCtx &c) {
    stand_still(c);
}

void step_toller(KindCtx &c) {
    stand_still(c);
}

void step_inquisitor(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
