#include "probe_table.hpp"

namespace engine_check {

void add_text_probes(Table &) {}

} // namespace engine_check
