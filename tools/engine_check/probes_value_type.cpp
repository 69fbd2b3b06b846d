#include "probe_table.hpp"

namespace engine_check {

void add_value_type_probes(Table &) {}

} // namespace engine_check
