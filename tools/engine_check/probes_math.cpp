#include "probe_table.hpp"

namespace engine_check {

void add_math_probes(Table &) {}

} // namespace engine_check
