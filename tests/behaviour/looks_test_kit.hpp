#pragma once

// Shared pieces of the enemy look and monster draw tests.
//
// FakeArt: the scripts' art object as a kit::Fake that counts its calls. Its pages are the Strings "sheet",
// "glow" and "flash"; `tex_for` serves one stand-in texture per page. A look name answers `meta` from
// `looks` (frame count, fps, frame size), default one still 16 x 16 frame; frame i lies at (w i, row y of
// the look). `raid_id` "r1", `page_version` 1.
//
// FakeWorld: the world object, with `_enemy_look` (element 3: `prefix_region`), `_shadow_pack` (from
// `packed`, else an empty Rect2) and the property `_sh_tex`.
//
// LooksFixture: StoreFixture with both, a SpriteBatch, a canvas target and a Prep: the 22 arguments of
// prep_monsters at harmless values, for the tests to change. drawn(pass) emits the prepared batch into the
// canvas and answers the texture regions of that pass.

#include "../draw/draw_base_kit.hpp"
#include "../draw/sprite_batch_kit.hpp"
#include "behaviour_test_kit.hpp"

#include "behaviour/looks_registry.hpp"

#include "kit/canvas.hpp"
#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <standin/texture.hpp>

#include <map>
#include <string>
#include <vector>

namespace lookstest {

struct LookSpec {
    int64_t frames = 1;
    double fps = 0;
    float w = 16, h = 16;
};

struct FakeArt {
    godot::Ref<kit::Fake> fake = kit::fake();
    godot::Variant object = godot::Variant(fake);
    godot::Ref<godot::Texture2D> sheet_tex = godot::standin::make_texture(256, 256);
    godot::Ref<godot::Texture2D> glow_tex = godot::standin::make_texture(256, 256);
    godot::Ref<godot::Texture2D> flash_tex = godot::standin::make_texture(256, 256);
    std::map<std::string, LookSpec> looks;
    std::vector<std::string> rows; // look names in order of first `meta`, which gives each its row

    FakeArt() {
        fake->set_prop("sheet", godot::String("sheet"));
        fake->set_prop("glow", godot::String("glow"));
        fake->set_prop("flash", godot::String("flash"));
        fake->set_prop("raid_id", godot::String("r1"));
        fake->set_prop("page_version", 1);
        fake->on("meta", [this](const std::vector<godot::Variant> &p_args) {
            const LookSpec spec = spec_of(p_args[0]);
            return godot::Variant(godot::Array::make(0, 0, 0, 0, spec.frames, spec.fps));
        });
        fake->on("region", [this](const std::vector<godot::Variant> &p_args) {
            const LookSpec spec = spec_of(p_args[0]);
            return godot::Variant(region(p_args[0], int64_t(p_args[1]), spec));
        });
        fake->on("tex_for", [this](const std::vector<godot::Variant> &p_args) {
            const godot::String page = p_args[0];
            if (page == godot::String("sheet")) return godot::Variant(sheet_tex);
            if (page == godot::String("glow")) return godot::Variant(glow_tex);
            return godot::Variant(flash_tex);
        });
    }

    LookSpec spec_of(const godot::Variant &p_name) const {
        const auto found = looks.find(name_of(p_name));
        return found != looks.end() ? found->second : LookSpec();
    }
    static std::string name_of(const godot::Variant &p_name) {
        return std::string(godot::String(p_name).utf8().get_data());
    }
    int row_of(const godot::Variant &p_name) {
        const std::string name = name_of(p_name);
        for (size_t i = 0; i < rows.size(); i++) {
            if (rows[i] == name) return int(i);
        }
        rows.push_back(name);
        return int(rows.size()) - 1;
    }
    // Frame i of a look: side by side in the look's own row of 32 pixels.
    godot::Rect2 region(const godot::Variant &p_name, int64_t p_frame, const LookSpec &p_spec) {
        return godot::Rect2(float(p_frame) * p_spec.w, 32.0f * float(row_of(p_name)), p_spec.w, p_spec.h);
    }
    int calls(const char *p_method) const { return fake->calls(p_method); }
};

struct FakeWorld {
    godot::Ref<kit::Fake> fake = kit::fake();
    godot::Variant object = godot::Variant(fake);
    godot::Ref<godot::Texture2D> shadow_tex = godot::standin::make_texture(64, 64);
    godot::Rect2 prefix_region = godot::Rect2(0, 96, 20, 10);
    std::map<int64_t, godot::Rect2> packed;

    FakeWorld() {
        fake->set_prop("_sh_tex", shadow_tex);
        fake->on("_enemy_look", [this](const std::vector<godot::Variant> &) {
            return godot::Variant(godot::Array::make(0, 0, 0, prefix_region));
        });
        fake->on("_shadow_pack", [this](const std::vector<godot::Variant> &p_args) {
            const auto found = packed.find(int64_t(p_args[0]));
            return godot::Variant(found != packed.end() ? found->second : godot::Rect2());
        });
    }
    int calls(const char *p_method) const { return fake->calls(p_method); }
};

// The key of a 16-wide walker at scale 1 (round(0.28 x 16 x 2)) and of a flier (round(4 x 2)), with their
// regions on the shadow texture.
constexpr int64_t WALKER_KEY = 9;
constexpr int64_t FLIER_KEY = 8;
const godot::Rect2 WALKER_SHADOW(0, 0, 6, 3);
const godot::Rect2 FLIER_SHADOW(8, 0, 4, 2);

// The arguments of prep_monsters, in order.
struct Prep {
    godot::Array enemies;
    godot::Variant mb_obj;
    int64_t pk_count = 0;
    godot::PackedFloat32Array pk_rects;
    godot::PackedColorArray pk_mods;
    godot::Array pk_tex;
    godot::PackedFloat32Array pk_keys;
    godot::PackedFloat32Array pk_rim;
    godot::Dictionary sh_reg;
    godot::Variant world;
    int64_t frame_no = 1;
    int64_t rims_max = 8;
    bool read_on = false;
    double dens_k = 1;
    bool cull = false;
    godot::Rect2 vr = godot::Rect2(0, 0, 1000, 1000);
    bool brands = false;
    double w_time = 10;
    godot::PackedVector2Array rim_offsets;
    godot::Color rim_col = godot::Color(1, 0, 0, 1);
    godot::Array dying;
    godot::PackedFloat32Array pk_shadows;

    godot::Array run(const godot::Variant &p_se) const {
        return kit::call(p_se, "prep_monsters", enemies, mb_obj, pk_count, pk_rects, pk_mods, pk_tex, pk_keys,
                         pk_rim, sh_reg, world, frame_no, rims_max, read_on, dens_k, cull, vr, brands, w_time,
                         rim_offsets, rim_col, dying, pk_shadows);
    }
};

// Result elements of prep_monsters.
enum Result { ENEMY_SHADOWS, NO_SHADOW, GLOW_MARKS, STATUSES, RIMS_USED, LIFT_ENDED, NOT_DRAWN };

class LooksFixture : public behaviourtest::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        call("setup_looks", art.object);
        // The shadow cache outlives every art generation; each test starts from its own sh_reg.
        registry().shadows.reset();
        prep.enemies = enemies;
        prep.mb_obj = batch;
        prep.sh_reg[WALKER_KEY] = WALKER_SHADOW;
        prep.sh_reg[FLIER_KEY] = FLIER_SHADOW;
    }
    void TearDown() override {
        EXPECT_TRUE(oskel::looks_registry().validate());
        call("setup_looks", godot::Variant());
        StoreFixture::TearDown();
    }

    // A walker with a definition already derived, so no test depends on set_def unless it says so.
    int32_t walker(std::initializer_list<behaviourtest::Column> p_columns = {}) {
        const int32_t index = spawn({{"sprite", godot::String("ghoul")}, {"dflags", 0}});
        for (const behaviourtest::Column &column : p_columns) set(slot(index), column.first, column.second);
        return index;
    }

    godot::Array run() {
        const godot::Array result = prep.run(se);
        EXPECT_TRUE(oskel::looks_registry().validate());
        return result;
    }

    // The regions the prepared batch draws in one pass, in draw order.
    std::vector<spritetest::Region> drawn(int p_pass) {
        kit::clear_canvas_log(target.rid);
        kit::call(batch, "rewind");
        kit::call(batch, "emit_rest", target.rid, p_pass, godot::Color(1, 1, 1, 1));
        return spritetest::regions_of(kit::canvas_log(target.rid));
    }
    // Of those, the sprites themselves: no shadow under them and no rim copy (drawn in the rim colour).
    std::vector<spritetest::Region> sprites(int p_pass) {
        std::vector<spritetest::Region> out;
        for (const spritetest::Region &r : drawn(p_pass)) {
            if (r.tex != world.shadow_tex->get_rid() && !is_rim(r)) out.push_back(r);
        }
        return out;
    }
    // The alphas of the rim copies, one per rim offset of a rimmed sprite.
    std::vector<float> rim_alphas() {
        std::vector<float> out;
        for (const spritetest::Region &r : drawn(0)) {
            if (is_rim(r)) out.push_back(r.col.a);
        }
        return out;
    }
    std::vector<spritetest::Region> shadows_drawn() {
        std::vector<spritetest::Region> out;
        for (const spritetest::Region &r : drawn(0)) {
            if (r.tex == world.shadow_tex->get_rid()) out.push_back(r);
        }
        return out;
    }
    bool is_rim(const spritetest::Region &p_region) const {
        return p_region.col.r == prep.rim_col.r && p_region.col.g == prep.rim_col.g &&
               p_region.col.b == prep.rim_col.b;
    }

    oskel::LooksRegistry &registry() { return oskel::looks_registry(); }
    const oskel::LookRecord &look(int32_t p_index) { return registry().looks[size_t(p_index)]; }

    // The objects below are made with the fixture, so the engine must be up first.
    const bool engine_up = (kit::library(), true);
    FakeArt art;
    FakeWorld world;
    godot::Variant batch = kit::make("SpriteBatch");
    drawtest::CanvasTarget target;
    Prep prep;
};

inline godot::Rect2 rect(float p_x, float p_y, float p_w, float p_h) {
    return godot::Rect2(p_x, p_y, p_w, p_h);
}

} // namespace lookstest
