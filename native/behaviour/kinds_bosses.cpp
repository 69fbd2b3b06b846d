// Boss kinds.
//
// Until its behaviour is written, a kind here stands still.

#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"

namespace oskel {

void step_collector(KindCtx &c) {
    stand_still(c);
}

void step_treant(KindCtx &c) {
    stand_still(c);
}

void step_forgemaster(KindCtx &c) {
    stand_still(c);
}

void step_bishop(KindCtx &c) {
    stand_still(c);
}

} // namespace oskel
