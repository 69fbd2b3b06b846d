#pragma once

// FuryEmbers: a field of rising embers along the left and right edges of a screen rectangle. Every ember is
// a pure function of its index and the time, so the object keeps no state: the scripts pass the time, an
// intensity and the colours each frame, and each ember is one rect.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <cstdint>

namespace godot {
class Object;
}

namespace oskel {

class FuryEmbers : public godot::RefCounted {
    GDCLASS(FuryEmbers, godot::RefCounted)

public:
    // Script methods, in binding order.
    void draw(godot::Object *p_ci, const godot::Rect2 &p_screen, double p_t, double p_k, int64_t p_n,
              double p_rim, const godot::Color &p_col, const godot::Color &p_hot);

protected:
    static void _bind_methods();
};

} // namespace oskel
