// Leaping, charging and rolling kinds.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_leaper(KindCtx &c) {
    stand_still(c);
}

void step_tusker(KindCtx &c) {
    stand_still(c);
}

void step_bramble(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
