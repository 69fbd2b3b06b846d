#pragma once

// The link of a drawer to the shared painter: `fx`, the FxDraw it paints through (none unless the object
// handed to setup is one), and `fx_ref`, a counted reference that keeps the handed object alive whatever
// its class. `fx` is set only while `fx_ref` holds that same object, so it never dangles.

#include "draw/fx_draw.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>

#include <utility>

namespace oskel {

// Links to p_given and answers the FxDraw to paint through, or null. The new reference is taken before the
// previous one is released, so handing the same object again leaves its count unchanged and never frees
// it in between. The drawer itself (p_self) is never held: a reference to itself would keep it alive for
// good.
inline FxDraw *link_painter(godot::Object *p_given, const godot::Object *p_self,
                            godot::Ref<godot::RefCounted> &r_fx_ref) {
    if (p_given == nullptr || p_given == p_self) {
        r_fx_ref.unref();
        return nullptr;
    }
    godot::Ref<godot::RefCounted> next(godot::Object::cast_to<godot::RefCounted>(p_given));
    r_fx_ref = std::move(next);
    FxDraw *as_fx = godot::Object::cast_to<FxDraw>(p_given);
    if (as_fx == nullptr || static_cast<godot::RefCounted *>(as_fx) != r_fx_ref.ptr()) return nullptr;
    return as_fx;
}

inline bool painter_link_holds(const FxDraw *p_fx, const godot::Ref<godot::RefCounted> &p_fx_ref) {
    return p_fx == nullptr || static_cast<const godot::RefCounted *>(p_fx) == p_fx_ref.ptr();
}

} // namespace oskel
