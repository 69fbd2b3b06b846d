// Drifting kinds: roamers that float, hover and wobble toward the hero.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_haunt(KindCtx &c) {
    stand_still(c);
}

void step_sundered(KindCtx &c) {
    stand_still(c);
}

void step_sundered_top(KindCtx &c) {
    stand_still(c);
}

void step_sundered_legs(KindCtx &c) {
    stand_still(c);
}

void step_gnat(KindCtx &c) {
    stand_still(c);
}

void step_grub(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
