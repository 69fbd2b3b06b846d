#include "probe_table.hpp"

namespace engine_check {

void add_variant_probes(Table &) {}

} // namespace engine_check
