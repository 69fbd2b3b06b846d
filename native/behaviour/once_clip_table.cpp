#include "behaviour/once_clip_table.hpp"

namespace oskel {

OnceClipTable once_clip_table;

} // namespace oskel
