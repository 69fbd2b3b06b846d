// FxItems' store: the painter link, the add methods, aging, trimming, the queries, the dumps, the invariants
// and the method table. The four painters are in fx_items_draw.cpp.

#include "effects/fx_items.hpp"

#include "core/engine_names.hpp"
#include "draw/painter_link.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>

using namespace godot;

namespace oskel {

namespace {

// The dictionary keys and kind names that dump writes, held as ready-made Variants so that a dump
// does not build each string again for every item.
struct DumpKeys {
    // Indexed by FxItem::kind, so the names must stay in the order of the FXI_ values; a kind
    // added in the middle needs its name at the same place.
    Variant kinds[FXI_KIND_COUNT] = {String("arc"),    String("ring"),  String("glow"), String("beam"),
                                     String("streak"), String("decal"), String("puff")};
    Variant k = String("k"), t = String("t"), seq = String("_s"), life = String("life"), col = String("col");
    Variant c = String("c"), a = String("a"), b = String("b"), vel = String("vel"), core = String("core");
    Variant a0 = String("a0"), a1 = String("a1"), r = String("r"), width = String("width"), sq = String("sq");
    Variant sweep = String("sweep"), lift = String("lift"), trail = String("trail"), r0 = String("r0");
    Variant r1 = String("r1"), ease = String("ease"), grow = String("grow"), ground = String("ground");
    Variant in = String("in"), h = String("h");
};

// The kinds drop_cheap may give up. Arcs, rings, beams and streaks are left to drop_oldest.
bool is_cheap(uint8_t p_kind) {
    return p_kind == FXI_GLOW || p_kind == FXI_DECAL || p_kind == FXI_PUFF;
}

} // namespace

FxItems::FxItems() = default;

// Cleared first: `fx_ref`, destroyed last, may hold the painter's last reference.
FxItems::~FxItems() {
    fx = nullptr;
}

// May be called again to change painters. If no link is made, fx stays null; validate checks that
// fx and fx_ref still agree.
void FxItems::setup(Object *p_fx) {
    // Cleared first: releasing the previous reference may free the object it points at.
    fx = nullptr;
    fx = link_painter(p_fx, this, fx_ref);
}

// Fills the fields the kinds share and leaves the rest at FxItem's defaults for the caller to set.
// The reference points into the vector, so it must be used before the next append or erase can
// move the items. Adding at the end also keeps the store in order of arrival, which drop_cheap and
// drop_oldest rely on.
FxItem &FxItems::append(uint8_t p_kind, int64_t p_seq, const Vector2 &p_pos, double p_life,
                        const Color &p_col) {
    FxItem &item = items.emplace_back();
    item.kind = p_kind;
    item.seq = p_seq;
    item.pos = p_pos;
    item.life = p_life;
    item.col = p_col;
    return item;
}

void FxItems::add_arc(int64_t p_seq, const Vector2 &p_c, double p_a0, double p_a1, double p_r, double p_width,
                      const Color &p_col, const Color &p_core, double p_sq, double p_life, double p_sweep,
                      double p_lift, double p_trail) {
    FxItem &item = append(FXI_ARC, p_seq, p_c, p_life, p_col);
    item.core = p_core;
    // The slot order is a contract: dump reads params by the same numbers. The other add methods
    // have their own layouts, so a slot has a meaning only together with the kind; slot 0 is an
    // angle here but a radius on a ring.
    const double params[] = {p_a0, p_a1, p_r, p_width, p_sq, p_sweep, p_lift, p_trail};
    std::copy(std::begin(params), std::end(params), item.params);
}

void FxItems::add_ring(int64_t p_seq, const Vector2 &p_c, double p_r0, double p_r1, double p_life,
                       double p_width, const Color &p_col, const Color &p_core, double p_sq, double p_lift,
                       double p_ease) {
    FxItem &item = append(FXI_RING, p_seq, p_c, p_life, p_col);
    item.core = p_core;
    // Not the argument order: p_life sits between the radii and the width in the signature but
    // goes into the shared field, so the width is slot 2.
    const double params[] = {p_r0, p_r1, p_width, p_sq, p_lift, p_ease};
    std::copy(std::begin(params), std::end(params), item.params);
}

void FxItems::add_glow(int64_t p_seq, const Vector2 &p_c, double p_r, const Color &p_col, double p_life,
                       double p_sq, double p_grow, bool p_ground, double p_fade_in) {
    FxItem &item = append(FXI_GLOW, p_seq, p_c, p_life, p_col);
    // Glows are the one kind that may set this flag; validate rejects it on any other.
    item.ground = p_ground ? 1 : 0;
    const double params[] = {p_r, p_sq, p_grow, p_fade_in};
    std::copy(std::begin(params), std::end(params), item.params);
}

void FxItems::add_beam(int64_t p_seq, const Vector2 &p_base, double p_h, double p_width, double p_life,
                       const Color &p_col, const Color &p_core, double p_fade_in) {
    FxItem &item = append(FXI_BEAM, p_seq, p_base, p_life, p_col);
    item.core = p_core;
    const double params[] = {p_h, p_width, p_fade_in};
    std::copy(std::begin(params), std::end(params), item.params);
}

void FxItems::add_streak(int64_t p_seq, const Vector2 &p_a, const Vector2 &p_b, double p_width, double p_life,
                         const Color &p_col, const Color &p_core, double p_grow) {
    // A streak has two ends: the shared position holds p_a and the extra field p_b.
    FxItem &item = append(FXI_STREAK, p_seq, p_a, p_life, p_col);
    item.end = p_b;
    item.core = p_core;
    item.params[0] = p_width;
    item.params[1] = p_grow;
}

void FxItems::add_decal(int64_t p_seq, const Vector2 &p_c, double p_r, double p_life, const Color &p_col,
                        double p_sq) {
    FxItem &item = append(FXI_DECAL, p_seq, p_c, p_life, p_col);
    item.params[0] = p_r;
    item.params[1] = p_sq;
}

void FxItems::add_puff(int64_t p_seq, const Vector2 &p_c, double p_r, const Color &p_col, double p_life,
                       const Vector2 &p_vel, double p_grow) {
    FxItem &item = append(FXI_PUFF, p_seq, p_c, p_life, p_col);
    // Puffs are the items step moves; the other kinds stay where they were added.
    item.vel = p_vel;
    item.params[0] = p_r;
    item.params[1] = p_grow;
}

// A cap of 0 or less keeps no mote: the drop then runs the head one past the end until the append that
// follows, so the compaction erases at most the whole array and lowers the head by as much, which leaves the
// new mote dead as well.
void FxItems::add_mote(const Vector2 &p_p, const Vector2 &p_v, double p_life, double p_size,
                       const Color &p_c0, const Color &p_c1, double p_drag, double p_grav, double p_stretch,
                       int64_t p_cap) {
    // The entries before mote_head are dead but still stored, so the live count is the size less
    // the head.
    const int32_t live = int32_t(int64_t(motes.size()) - mote_head);
    // Drops one mote per add, so a steady cap holds: with 3 live and a cap of 3, the head moves
    // on, 2 remain and the new one makes 3. A cap lowered from 10 to 3 does not shed the surplus;
    // one out and one in keeps the count at 10 until motes expire.
    if (live >= p_cap) mote_head++;
    // Erasing from the front shifts every live mote, so it waits until the dead outnumber the
    // living. With 300 stored the head must be at least 151, and past MOTE_COMPACT_AFTER as well,
    // which spreads the cost over many adds.
    if (mote_head > MOTE_COMPACT_AFTER && int64_t(motes.size()) < 2 * mote_head) {
        const int64_t dead = std::min(mote_head, int64_t(motes.size()));
        motes.erase(motes.begin(), motes.begin() + dead);
        // Lowered by what was erased rather than set to 0, as the head may stand one past the old
        // end.
        mote_head -= dead;
    }
    Mote &m = motes.emplace_back();
    m.pos = p_p;
    m.vel = p_v;
    // Motes count down from their life and keep the full value beside it, whereas items count
    // their age up towards life.
    m.life_left = p_life;
    m.life = p_life;
    m.size = p_size;
    m.drag = p_drag;
    m.grav = p_grav;
    m.stretch = p_stretch;
    m.c0 = p_c0;
    m.c1 = p_c1;
}

// Ages both stores by p_dt and compacts them in place. Survivors keep their order, and since the
// write index never passes the read index, no unread entry is overwritten.
void FxItems::step(double p_dt) {
    const float dt32 = float(p_dt);
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); i++) {
        FxItem &item = items[i];
        item.age += p_dt;
        if (item.kind == FXI_PUFF) item.pos += item.vel * dt32;
        // An item goes as soon as its age reaches its life, so one with a life of 0 is gone after
        // a step of 0. Written this way round, the test also drops a NaN life.
        if (item.life > item.age) items[kept++] = item;
    }
    items.resize(kept);

    kept = 0;
    // Starts past the dead front while writing from index 0, so a step also reclaims the space
    // that add_mote has left behind.
    for (size_t i = size_t(mote_head); i < motes.size(); i++) {
        Mote &m = motes[i];
        m.life_left -= p_dt;
        if (m.life_left <= 0) continue;
        // Drag as a linear factor: a drag of 2 over 0.1 keeps 0.8 of the velocity. A drag of 20
        // would give -1 and throw the mote backwards, so anything not above 0, NaN included,
        // becomes a full stop.
        double e = 1 - m.drag * p_dt;
        if (!(e > 0)) e = 0;
        const float e32 = float(e);
        m.vel.x = m.vel.x * e32;
        // Gravity is added after the drag, so this step's share is not damped, and the position
        // below moves by the new velocity. Swapping these lines would change the paths.
        m.vel.y = float(double(e32 * m.vel.y) + m.grav * p_dt);
        m.pos += m.vel * dt32;
        motes[kept++] = m;
    }
    motes.resize(kept);
    // Belongs with the resize: the survivors now begin at index 0, and an old head would hide some
    // of them.
    mote_head = 0;
}

void FxItems::clear() {
    items.clear();
    motes.clear();
    // Has to go with the motes, or the live count would turn negative. The painter link and the
    // view are kept.
    mote_head = 0;
}

// Removes the cheap item that has been stored longest and reports whether there was one. On false
// the store is unchanged, so a caller looping until there is room needs drop_oldest as the next
// resort.
bool FxItems::drop_cheap() {
    const auto it =
        std::find_if(items.begin(), items.end(), [](const FxItem &p_item) { return is_cheap(p_item.kind); });
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

// Takes the front item whatever its kind, and does nothing on an empty store.
void FxItems::drop_oldest() {
    if (!items.empty()) items.erase(items.begin());
}

// Keeps the pair as given, without testing the items against it: step goes on aging those outside
// the view.
void FxItems::set_view(bool p_connected, const Rect2 &p_view) {
    view_on = p_connected;
    view = p_view;
}

// Builds one dictionary per item in store order. The shared fields come first, then those of the
// kind, read from the slots its add method filled; a changed layout has to be changed in both
// places.
Array FxItems::dump() const {
    const DumpKeys &k = engine_names<DumpKeys>();
    Array out;
    for (const FxItem &item : items) {
        const double *p = item.params;
        Dictionary d;
        // Not range-checked here: the kind must be below FXI_KIND_COUNT, which validate tests.
        d[k.k] = k.kinds[item.kind];
        d[k.t] = item.age;
        d[k.seq] = item.seq;
        d[k.life] = item.life;
        d[k.col] = item.col;
        switch (item.kind) {
        case FXI_ARC:
            d[k.c] = item.pos;
            d[k.a0] = p[0];
            d[k.a1] = p[1];
            d[k.r] = p[2];
            d[k.width] = p[3];
            d[k.core] = item.core;
            d[k.sq] = p[4];
            d[k.sweep] = p[5];
            d[k.lift] = p[6];
            d[k.trail] = p[7];
            break;
        case FXI_RING:
            d[k.c] = item.pos;
            d[k.r0] = p[0];
            d[k.r1] = p[1];
            d[k.width] = p[2];
            d[k.core] = item.core;
            d[k.sq] = p[3];
            d[k.lift] = p[4];
            d[k.ease] = p[5];
            break;
        case FXI_GLOW:
            d[k.c] = item.pos;
            d[k.r] = p[0];
            d[k.sq] = p[1];
            d[k.grow] = p[2];
            d[k.ground] = item.ground != 0;
            d[k.in] = p[3];
            break;
        case FXI_BEAM:
            d[k.c] = item.pos;
            d[k.h] = p[0];
            d[k.width] = p[1];
            d[k.core] = item.core;
            d[k.in] = p[2];
            break;
        case FXI_STREAK:
            d[k.a] = item.pos;
            d[k.b] = item.end;
            d[k.width] = p[0];
            d[k.core] = item.core;
            d[k.grow] = p[1];
            break;
        case FXI_DECAL:
            d[k.c] = item.pos;
            d[k.r] = p[0];
            d[k.sq] = p[1];
            break;
        // Puffs. A kind added without a case of its own would also land here and be written with a
        // puff's fields.
        default:
            d[k.c] = item.pos;
            d[k.r] = p[0];
            d[k.vel] = item.vel;
            d[k.grow] = p[1];
            break;
        }
        out.push_back(d);
    }
    return out;
}

// Live motes only, from the head on. An entry is a plain array read by position, with the
// remaining life before the full one and the colours before drag, gravity and stretch, so a new
// field is best added at the end.
Array FxItems::dump_motes() const {
    Array out;
    for (size_t i = size_t(mote_head); i < motes.size(); i++) {
        const Mote &m = motes[i];
        Array entry;
        entry.push_back(m.pos);
        entry.push_back(m.vel);
        entry.push_back(m.life_left);
        entry.push_back(m.life);
        entry.push_back(m.size);
        entry.push_back(m.c0);
        entry.push_back(m.c1);
        entry.push_back(m.drag);
        entry.push_back(m.grav);
        entry.push_back(m.stretch);
        out.push_back(entry);
    }
    return out;
}

bool FxItems::validate() const {
    if (!painter_link_holds(fx, fx_ref)) return false;
    // The head may equal the size, which means that no stored mote is alive. One step past it is
    // allowed only inside add_mote, before its append.
    if (mote_head < 0 || mote_head > int64_t(motes.size())) return false;
    for (const FxItem &item : items) {
        if (item.kind >= FXI_KIND_COUNT) return false;
        if (item.ground > 1 || (item.ground != 0 && item.kind != FXI_GLOW)) return false;
    }
    return true;
}

// clang-format off
void FxItems::_bind_methods() {
    // The names after the first are matched to the C++ parameters by position, so reordering a
    // method's parameters means reordering its names here. The first string is what scripts call.
    ClassDB::bind_method(D_METHOD("setup", "fx"), &FxItems::setup);
    ClassDB::bind_method(D_METHOD("add_arc", "seq", "c", "a0", "a1", "r", "width", "col", "core", "sq", "life", "sweep", "lift", "trail"), &FxItems::add_arc);
    ClassDB::bind_method(D_METHOD("add_ring", "seq", "c", "r0", "r1", "life", "width", "col", "core", "sq", "lift", "ease"), &FxItems::add_ring);
    ClassDB::bind_method(D_METHOD("add_glow", "seq", "c", "r", "col", "life", "sq", "grow", "ground", "fade_in"), &FxItems::add_glow);
    ClassDB::bind_method(D_METHOD("add_beam", "seq", "base", "h", "width", "life", "col", "core", "fade_in"), &FxItems::add_beam);
    ClassDB::bind_method(D_METHOD("add_streak", "seq", "a", "b", "width", "life", "col", "core", "grow"), &FxItems::add_streak);
    ClassDB::bind_method(D_METHOD("add_decal", "seq", "c", "r", "life", "col", "sq"), &FxItems::add_decal);
    ClassDB::bind_method(D_METHOD("add_puff", "seq", "c", "r", "col", "life", "vel", "grow"), &FxItems::add_puff);
    ClassDB::bind_method(D_METHOD("add_mote", "p", "v", "life", "size", "c0", "c1", "drag", "grav", "stretch", "cap"), &FxItems::add_mote);
    ClassDB::bind_method(D_METHOD("step", "dt"), &FxItems::step);
    ClassDB::bind_method(D_METHOD("clear"), &FxItems::clear);
    ClassDB::bind_method(D_METHOD("count"), &FxItems::count);
    ClassDB::bind_method(D_METHOD("mote_count"), &FxItems::mote_count);
    ClassDB::bind_method(D_METHOD("drop_cheap"), &FxItems::drop_cheap);
    ClassDB::bind_method(D_METHOD("oldest_seq"), &FxItems::oldest_seq);
    ClassDB::bind_method(D_METHOD("drop_oldest"), &FxItems::drop_oldest);
    ClassDB::bind_method(D_METHOD("set_view", "connected", "view"), &FxItems::set_view);
    ClassDB::bind_method(D_METHOD("draw_lit", "ci", "lo", "hi"), &FxItems::draw_lit);
    ClassDB::bind_method(D_METHOD("draw_ground", "ci", "time"), &FxItems::draw_ground);
    ClassDB::bind_method(D_METHOD("draw_top", "ci", "time", "skip"), &FxItems::draw_top);
    ClassDB::bind_method(D_METHOD("draw_smoke", "ci", "lo", "hi"), &FxItems::draw_smoke);
    ClassDB::bind_method(D_METHOD("dump"), &FxItems::dump);
    ClassDB::bind_method(D_METHOD("dump_motes"), &FxItems::dump_motes);
}
// clang-format on

} // namespace oskel
