/*
 * Fakes the script side of the kit painter. ArtSource registers a handler for each method of the
 * art protocol on a fake object; the handlers read the `sheets` table at call time, so tests may
 * fill or change it after construction. The page objects handed out as properties are later mapped
 * back to real textures by `tex_for`. The callables below stand for script functions: one records
 * its calls, one forwards a mesh to the rendering server, and one paints glyph rows into a texture
 * and keeps it.
 */
#include "kit/art_source.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <algorithm>
#include <memory>

using namespace godot;

namespace kit {

namespace {

// Converting through String gives a StringName and a String of the same text the same key. The
// UTF-8 buffer is a temporary, so it is copied into the std::string before the statement ends.
std::string key_of(const Variant &p_key) {
    return String(p_key).utf8().get_data();
}

} // namespace

ArtSource::ArtSource(std::vector<uint8_t> p_sheet_rgba, std::vector<uint8_t> p_glow_rgba)
    : sheet_tex(standin::make_texture(PAGE_W, PAGE_H, std::move(p_sheet_rgba))),
      glow_tex(standin::make_texture(PAGE_W, PAGE_H, std::move(p_glow_rgba))),
      diffuse_tex(standin::make_texture(PAGE_W, PAGE_H)) {
    // The diffuse page is reachable only through the sheet object, while the sheet and glow pages
    // hang directly on the art object.
    sheet->set_prop("diffuse_texture", Variant(diffuse));
    art->set_prop("sheet", Variant(sheet));
    art->set_prop("glow", Variant(glow));
    art->set_prop("page_version", int64_t(1));
    // The handlers capture this object's address, so it must stay in place and outlive their
    // calls. The callback runs before the lookup, so a change it makes to `sheets` already shows
    // in the answer.
    art->on("has", [this](const std::vector<Variant> &p_args) -> Variant {
        if (on_has) on_has();
        return sheets.count(key_of(p_args[0])) > 0;
    });
    // An unknown key makes at() throw, so callers have to ask `has` first. The handlers below copy
    // this lambda because the local is gone once the constructor returns.
    const auto def = [this](const std::vector<Variant> &p_args) { return sheets.at(key_of(p_args[0])); };
    art->on("size", [def](const std::vector<Variant> &p_args) -> Variant {
        // The size is that of the whole strip and not of one frame: 4 frames of 5 x 7 give (20,
        // 7).
        const ArtSheetDef d = def(p_args);
        return Vector2(d.w * float(d.frames), d.h);
    });
    art->on("frames", [def](const std::vector<Variant> &p_args) -> Variant { return def(p_args).frames; });
    art->on("fps", [def](const std::vector<Variant> &p_args) -> Variant { return def(p_args).fps; });
    art->on("region", [this](const std::vector<Variant> &p_args) -> Variant {
        return region(key_of(p_args[0]), int(p_args[1]));
    });
    art->on("tex_for", [this](const std::vector<Variant> &p_args) -> Variant {
        // Pages are recognised by object identity. Anything else, null included, falls through to
        // a nil answer.
        const Object *page = p_args[0].get_validated_object();
        if (page == sheet.ptr()) return Variant(sheet_tex);
        if (page == glow.ptr()) return Variant(glow_tex);
        if (page == diffuse.ptr()) return Variant(diffuse_tex);
        return Variant();
    });
}

// The index is the position in the map's key order, so adding a key that sorts earlier shifts the
// ones after it. An unknown key gives -1.
int ArtSource::sheet_index(const std::string &p_key) const {
    int k = 0;
    for (const auto &entry : sheets) {
        if (entry.first == p_key) return k;
        k++;
    }
    return -1;
}

Rect2 ArtSource::region(const std::string &p_key, int p_frame) const {
    // at() throws for an unknown key before sheet_index could put -1 into the arithmetic. The
    // second sheet's frame 2 starts at x = 100 + 20 = 120. A frame of 10 or more would land in the
    // next sheet's range, so sheets need to stay below that.
    const ArtSheetDef &d = sheets.at(p_key);
    return Rect2(100.0f * sheet_index(p_key) + 10.0f * p_frame, 0, d.w, d.h);
}

int ArtSource::total_calls() const {
    int n = 0;
    // A handler added in the constructor has to be named here too, or its calls are left out of
    // the total.
    for (const char *m : {"has", "size", "frames", "fps", "region", "tex_for"}) n += art->calls(m);
    return n;
}

Callable Capture::callable() {
    // The callable refers back to this Capture, which must therefore outlive it and not move.
    // `answer` is read at each call, so it can be changed between calls.
    return kit::callable([this](const std::vector<Variant> &p_args) {
        calls.push_back(p_args);
        return answer;
    });
}

Callable tri_drawer() {
    return kit::callable([](const std::vector<Variant> &p_args) {
        const CanvasItem *item = Object::cast_to<CanvasItem>(p_args.at(0).get_validated_object());
        const Array mesh = p_args.at(1);
        // An object that is no CanvasItem, or a mesh without its three arrays, draws nothing and
        // is not reported.
        if (item == nullptr || mesh.size() < 3) return Variant();
        RenderingServer::get_singleton()->canvas_item_add_triangle_array(item->get_canvas_item(), mesh[0],
                                                                         mesh[1], mesh[2]);
        return Variant();
    });
}

// The cache is shared by every copy of the returned callable and lives as long as one of them
// does; another call to glyph_baker starts an empty one.
Callable glyph_baker() {
    // Textures are kept as a script keeps them: a canvas command names a texture that must outlive it.
    auto baked = std::make_shared<std::map<std::string, Ref<Texture2D>>>();
    return kit::callable([baked](const std::vector<Variant> &p_args) {
        // Rows and palette are not part of the key, so a name must keep the same rows and colours.
        // The scale is used as passed, before it is raised to at least 1, so 0 and 1 are kept as
        // separate entries.
        const std::string key =
            key_of(p_args.at(0)) + "/" + key_of(p_args.at(3)) + "/" + key_of(p_args.at(4));
        const auto kept = baked->find(key);
        if (kept != baked->end()) return Variant(kept->second);
        const Array rows = p_args.at(1);
        const Array palette = p_args.at(2);
        const int s = std::max(1, int(p_args.at(3)));
        const bool flip = p_args.at(4);
        const int h = int(rows.size());
        // The first row sets the width: longer rows are cut there, and shorter ones count as empty
        // past their end.
        const int w = h > 0 ? int(String(rows[0]).length()) : 0;
        // Gives the palette index of a cell, or -1 for an empty one. Coordinates outside the glyph
        // also give -1, which lets the loops below look at neighbours of border cells freely. With
        // flip and a width of 5, column 0 reads character 4.
        const auto cell = [&](int p_col, int p_row) -> int {
            if (p_col < 0 || p_col >= w || p_row < 0 || p_row >= h) return -1;
            const String row = rows[p_row];
            const int at = flip ? w - 1 - p_col : p_col;
            if (at >= row.length()) return -1;
            const char32_t ch = row[at];
            return ch >= U'0' && ch <= U'3' ? int(ch - U'0') : -1;
        };
        // One extra cell on each side leaves room for the shadow: a 3 x 5 glyph at s = 2 becomes
        // 10 x 14 pixels.
        const int tw = (w + 2) * s, th = (h + 2) * s;
        std::vector<uint8_t> rgba(size_t(tw) * th * 4, 0);
        for (int i = -1; i <= h; i++) {
            for (int k = -1; k <= w; k++) {
                Color c(0, 0, 0, 0);
                const int index = cell(k, i);
                if (index >= 0) {
                    // A digit the palette has no entry for is painted opaque black, so the cell
                    // still counts as filled.
                    c = index < palette.size() ? Color(palette[index]) : Color(0, 0, 0, 1);
                } else if (cell(k - 1, i) >= 0 || cell(k + 1, i) >= 0 || cell(k, i - 1) >= 0 ||
                           cell(k, i + 1) >= 0) {
                    // Only the four side neighbours count, so a cell touching the glyph just at a
                    // corner stays transparent.
                    c = Color(0.04f, 0.02f, 0.08f, 0.78f);
                }
                for (int y = 0; y < s; y++) {
                    for (int x = 0; x < s; x++) {
                        // The + 1 shifts cell -1 to pixel 0. With s = 2 and tw = 10, the second
                        // pixel of cell (0, 0) is at row 2, column 3, so its bytes start at (2 *
                        // 10 + 3) * 4 = 92.
                        uint8_t *px = &rgba[(size_t((i + 1) * s + y) * tw + (k + 1) * s + x) * 4];
                        // The cast drops the fraction, so the shadow's alpha of 0.78 is stored as
                        // 198. Components are expected to lie between 0 and 1.
                        px[0] = uint8_t(c.r * 255);
                        px[1] = uint8_t(c.g * 255);
                        px[2] = uint8_t(c.b * 255);
                        px[3] = uint8_t(c.a * 255);
                    }
                }
            }
        }
        const Ref<Texture2D> texture = standin::make_texture(tw, th, std::move(rgba));
        (*baked)[key] = texture;
        return Variant(texture);
    });
}

} // namespace kit
