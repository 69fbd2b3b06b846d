/*
 * Compares canvas logs and runs the life cycle of the fixture the kit tests derive from. SetUp
 * makes the KitDraw and FxDraw objects and two nodes, so that a painter's commands are logged
 * under ci and the expected ones under expect_ci. expect_fx and record_and_replay fill the second
 * log, and same_up_to compares two logs after moving the positions of the first by a shift. SetUp
 * does not link the two objects; a test calls link for that. TearDown releases the objects and
 * nodes, then checks that no engine error has been logged since SetUp cleared them.
 */
#include "kit_test_kit.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

using namespace godot;

namespace kittest {

namespace {

// An argument of a logged command moved by p_shift where it is a position.
Variant shifted(const Variant &p_value, const Vector2 &p_shift) {
    switch (p_value.get_type()) {
    case Variant::VECTOR2:
        return Vector2(p_value) + p_shift;
    case Variant::RECT2: {
        Rect2 r = p_value;
        r.position += p_shift;
        return r;
    }
    case Variant::TRANSFORM2D: {
        Transform2D xf = p_value;
        // The identity is left alone, since it serves as the reset after a sprite and marks no
        // position. With a shift of (5, 0) an origin of (11, 20) becomes (16, 20), while identity
        // still matches identity.
        if (xf != Transform2D()) xf.set_origin(xf.get_origin() + p_shift);
        return xf;
    }
    case Variant::PACKED_VECTOR2_ARRAY: {
        PackedVector2Array pts = p_value;
        for (int64_t i = 0; i < pts.size(); i++) pts.set(i, pts[i] + p_shift);
        return pts;
    }
    default:
        return p_value;
    }
}

} // namespace

::testing::AssertionResult same_up_to(const std::vector<kit::CanvasCmd> &p_a,
                                      const std::vector<kit::CanvasCmd> &p_b, const Vector2 &p_shift) {
    if (p_a.size() != p_b.size()) {
        return ::testing::AssertionFailure() << p_a.size() << " commands against " << p_b.size();
    }
    for (size_t i = 0; i < p_a.size(); i++) {
        const kit::CanvasCmd &a = p_a[i];
        const kit::CanvasCmd &b = p_b[i];
        bool same = a.name == b.name && a.args.size() == b.args.size();
        // The shift goes on p_a's arguments, so it leads from p_a to p_b. A differing argument
        // count has already made same false, which keeps b.args[k] in range.
        for (size_t k = 0; same && k < a.args.size(); k++) same = shifted(a.args[k], p_shift) == b.args[k];
        if (!same) {
            return ::testing::AssertionFailure() << "command " << i << ": " << a.name << " against " << b.name
                                                 << " (argument values differ)";
        }
    }
    return ::testing::AssertionSuccess();
}

void KitFixture::SetUp() {
    kit::library();
    kit::clear_engine_errors();
    kd = kit::make("KitDraw");
    native = Object::cast_to<oskel::KitDraw>(kd);
    fx = kit::make("FxDraw");
    fx_native = Object::cast_to<oskel::FxDraw>(fx);
    const auto sizes = [](std::initializer_list<int32_t> p_values) {
        PackedInt32Array a;
        for (int32_t v : p_values) a.push_back(v);
        return a;
    };
    kit::call(fx, "setup", atlas.meta, atlas_tex->get_rid(), sizes({8, 16, 32}), sizes({8, 16, 32}),
              sizes({8, 16}), PackedInt32Array(), PackedInt32Array());
    node = memnew(Node2D);
    expect_node = memnew(Node2D);
    item = Variant(node);
    expect_item = Variant(expect_node);
    ci = node->get_canvas_item();
    expect_ci = expect_node->get_canvas_item();
    kit::clear_canvas_log(ci);
    kit::clear_canvas_log(expect_ci);
    kit::clear_canvas_log(RID());
}

void KitFixture::TearDown() {
    // This check comes first because native points at the object kd holds, and kd is emptied next.
    EXPECT_TRUE(native->validate());
    kd = Variant();
    fx = Variant();
    item = Variant();
    expect_item = Variant();
    memdelete(node);
    memdelete(expect_node);
    // Google Test evaluates the streamed part on failure alone, so front() is not called on an
    // empty list.
    EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
}

const std::vector<kit::CanvasCmd> &
KitFixture::expect_fx(const std::function<void(oskel::FxDraw &, Object *)> &p_draw) {
    kit::clear_canvas_log(expect_ci);
    p_draw(*fx_native, expect_node);
    return expected_log();
}

void KitFixture::check_freed_as_missing(std::initializer_list<GoneCase> p_cases) {
    const Variant freed = kit::freed_object();
    for (const GoneCase &c : p_cases) {
        SCOPED_TRACE(c.name);
        kit::clear_canvas_log(ci);
        c.paint(Variant());
        // A copy, because the log is cleared and refilled for the freed object.
        const std::vector<kit::CanvasCmd> missing = log();
        kit::clear_canvas_log(ci);
        c.paint(freed);
        EXPECT_TRUE(same_up_to(missing, log()));
        kit::clear_canvas_log(ci);
    }
}

void KitFixture::record_and_replay(const std::function<void(const Variant &)> &p_draw) {
    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    Node2D *other = memnew(Node2D);
    p_draw(Variant(other));
    kit::call(rec, "end");
    EXPECT_TRUE(kit::canvas_log(other->get_canvas_item()).empty()) << "drawn past the recorder";
    // Nothing here clears expect_ci's log beforehand, so a test that has already drawn there must
    // clear it first.
    kit::call(rec, "emit", 0, expect_node, 1.0);
    memdelete(other);
}

} // namespace kittest
