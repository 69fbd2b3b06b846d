// SimZones' ground cracks: one crack with three branches on a mid-grey ground, drawn as the scripts draw
// them, through run_begin, crack_draw for every cell and one run_flush, so the whole sheet is one run.
//
// Rows, top to bottom: the hot layer set, the cold layer set, and both (cold first, hot over it). Columns by
// age: 25% and 60% of the growth, just grown, half cooled, cooled, half faded and at the end of its life;
// the last column holds a triangle pair that run_add put into the same run.

#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 130;
constexpr int CELL_H = 110;
constexpr int AGES = 7;
constexpr int COLUMNS = AGES + 1;
constexpr int ROWS = 3;
constexpr double SPEED = 100;
constexpr double COOL = 4.0;
constexpr double LIFE = 9.0;

// A polyline and the distance of each of its points from the crack's origin, which lies at p_start's
// distance p_from.
struct Line {
    PackedVector2Array pts;
    PackedFloat32Array dist;
};

Line line_of(const Vector2 &p_origin, const std::vector<Vector2> &p_points, float p_from) {
    Line out;
    float d = p_from;
    for (size_t i = 0; i < p_points.size(); ++i) {
        if (i > 0) d += p_points[i].distance_to(p_points[i - 1]);
        out.pts.push_back(p_origin + p_points[i]);
        out.dist.push_back(d);
    }
    return out;
}

// The crack of one cell: a main line across the cell and three branches leaving it.
int64_t add_crack(const Variant &p_zones, const Vector2 &p_origin, double *r_len) {
    const std::vector<Vector2> main = {Vector2(12, 60), Vector2(30, 52),  Vector2(46, 62), Vector2(64, 50),
                                       Vector2(82, 58), Vector2(100, 46), Vector2(118, 54)};
    const Line trunk = line_of(p_origin, main, 0);
    Array branches;
    const struct {
        int from;
        std::vector<Vector2> pts;
    } arms[] = {{2, {Vector2(46, 62), Vector2(52, 80), Vector2(48, 96)}},
                {3, {Vector2(64, 50), Vector2(72, 32), Vector2(68, 16)}},
                {5, {Vector2(100, 46), Vector2(108, 28)}}};
    for (const auto &arm : arms) {
        const Line b = line_of(p_origin, arm.pts, trunk.dist[arm.from]);
        Array entry;
        entry.push_back(b.pts);
        entry.push_back(b.dist);
        branches.push_back(entry);
    }
    *r_len = trunk.dist[trunk.dist.size() - 1];
    return kit::call(p_zones, "crack_add", trunk.pts, trunk.dist, branches, SPEED, 3.0, *r_len, COOL, LIFE,
                     Color(1.0f, 0.55f, 0.15f));
}

} // namespace

OSKEL_PREVIEW_SCENE(cracks) {
    preview::cell_grid(ctx, COLUMNS, ROWS, CELL_W, CELL_H, Color(0.45f, 0.45f, 0.46f),
                       Color(0.38f, 0.38f, 0.4f));

    const Variant zones = kit::make("SimZones");
    kit::call(zones, "run_begin");
    double len = 0;
    double ages[AGES] = {};
    for (int row = 0; row < ROWS; row++) {
        for (int col = 0; col < AGES; col++) {
            const int64_t h = add_crack(zones, Vector2(float(col * CELL_W), float(row * CELL_H)), &len);
            const double grown = (len + 30) / SPEED;
            const double column_ages[AGES] = {0.25 * grown, 0.6 * grown,       grown, COOL / 2,
                                              COOL,         (COOL + LIFE) / 2, LIFE};
            ages[col] = column_ages[col];
            if (row != 0) kit::call(zones, "crack_draw", h, ages[col], false);
            if (row != 1) kit::call(zones, "crack_draw", h, ages[col], true);
        }
        // A quad of two script triangles, indexed, in the same run.
        const Vector2 o(float(AGES * CELL_W) + 35, float(row * CELL_H) + 25);
        PackedVector2Array quad;
        for (const Vector2 &p : {Vector2(0, 0), Vector2(60, 10), Vector2(50, 60), Vector2(5, 50)})
            quad.push_back(o + p);
        PackedColorArray colors;
        for (const Color &c : {Color(0.2f, 0.8f, 0.3f), Color(0.2f, 0.5f, 0.9f), Color(0.9f, 0.8f, 0.2f),
                               Color(0.8f, 0.3f, 0.7f)})
            colors.push_back(c);
        PackedInt32Array indices;
        for (int32_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(i);
        Array m;
        m.push_back(indices);
        m.push_back(quad);
        m.push_back(colors);
        kit::call(zones, "run_add", m);
    }
    kit::call(zones, "run_flush", ctx.ci);

    const char *const names[AGES] = {"25% grown", "60% grown",  "just grown", "half cooled",
                                     "cooled",    "half faded", "at life"};
    ctx.captions.title =
        "cracks: one crack with three branches, by age, drawn in one triangle run (cool 4 s, life 9 s)";
    for (int col = 0; col < AGES; col++) {
        ctx.captions.columns.push_back(
            {std::string(names[col]) + "\nt " + std::to_string(ages[col]).substr(0, 4), col * CELL_W,
             (col + 1) * CELL_W});
    }
    ctx.captions.columns.push_back({"run_add\ntriangle pair", AGES * CELL_W, COLUMNS * CELL_W});
    ctx.captions.rows = {{"hot\nlayers", 0, CELL_H},
                         {"cold\nlayers", CELL_H, 2 * CELL_H},
                         {"both\ncold first", 2 * CELL_H, 3 * CELL_H}};
    ctx.save();
}
