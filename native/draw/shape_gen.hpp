#pragma once

// ShapeGen: stateless builders of raw interface images, returned as byte arrays that the scripts turn into
// engine images: the rounded gold panel frame, tile-wise compositing of one image onto another, and the two
// outside contours of a sprite silhouette.
//
// Layouts are row-major, top row first, no row padding: RGBA8 (4 bytes per pixel) and LA8 (luminance, alpha).

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <cstdint>

namespace oskel {

class ShapeGen : public godot::RefCounted {
    GDCLASS(ShapeGen, godot::RefCounted)

public:
    static constexpr int32_t MAX_FRAME_SIDE = 4096;

    // Composites tile rectangles of src onto a copy of dst; the caller's dst is left as it was.
    godot::PackedByteArray blend_tiles(godot::PackedByteArray p_dst, int32_t p_dw, int32_t p_dh,
                                       const godot::PackedByteArray &p_src, int32_t p_sw, int32_t p_sh,
                                       const godot::PackedInt32Array &p_ops, int32_t p_k) const;
    godot::PackedByteArray ui_frame(int32_t p_w, int32_t p_h, double p_R, double p_rr,
                                    const godot::Color &p_fill, const godot::Color &p_gold, bool p_bright,
                                    bool p_plain, int32_t p_lip, bool p_small, double p_per) const;
    // Opaque white on the outside pixels that touch the silhouette edge-wise; RGBA8, (w + 2) x (h + 2).
    godot::PackedByteArray elite_ring(const godot::PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx,
                                      int32_t p_sy, int32_t p_w, int32_t p_h, int32_t p_amin) const;
    // A near-black line hugging the silhouette with a white line outside it; LA8, (w + 4) x (h + 4).
    godot::PackedByteArray outline_ring(const godot::PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx,
                                        int32_t p_sy, int32_t p_w, int32_t p_h, int32_t p_amin) const;

    // Smooth value noise in [0, 1] that repeats every p_size pixels, with p_period lattice cells per repeat.
    static float tileable_value_noise(int32_t p_period, int32_t p_seed, float p_x, float p_y, float p_size);

protected:
    static void _bind_methods();
};

} // namespace oskel
