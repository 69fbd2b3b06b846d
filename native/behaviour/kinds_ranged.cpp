// Ranged and casting kinds: keep their distance and announce shots and casts to the scripts.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_raiser(KindCtx &c) {
    stand_still(c);
}

void step_slinger(KindCtx &c) {
    stand_still(c);
}

void step_juggler(KindCtx &c) {
    stand_still(c);
}

void step_sapper(KindCtx &c) {
    stand_still(c);
}

void step_totem(KindCtx &c) {
    stand_still(c);
}

void step_weaver(KindCtx &c) {
    stand_still(c);
}

void step_shaman(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
