/*
 * Breaks the tie between two paired enemies, starting from the slot of either one. The slot's own
 * "mate" entry leads to the partner, whose entry is erased too if it points back. Both values move
 * into the returned struct, so erasing them destroys nothing while the dictionaries are being
 * edited.
 */
#include "enemies/enemy_mates.hpp"

#include "core/engine_names.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace oskel {

using namespace godot;

namespace {

constexpr int32_t BEHAVIOUR_SERAPH = 59;

struct MateKeys {
    StringName mate = "mate";
};

} // namespace

CutMateLinks cut_mate_links(EnemyStore &p_store, int64_t p_slot) {
    CutMateLinks cut;
    if (p_slot < ENEMY_FIRST_SLOT || p_slot >= p_store.capacity()) return cut;
    const size_t s = size_t(p_slot);
    if (p_store.ai[s] != BEHAVIOUR_SERAPH) return cut;
    const StringName &key = engine_names<MateKeys>().mate;
    Dictionary m = p_store.m[s];
    if (!m.has(key)) return cut;
    cut.mate = m[key];
    m.erase(key);
    const EnemyRef *partner = as_enemy_ref(cut.mate);
    if (!partner || !p_store.is_live(partner->slot())) return cut;
    Dictionary theirs = p_store.m[size_t(partner->slot())];
    const EnemyRef *named = as_enemy_ref(theirs.get(key, Variant()));
    // A partner that names some other slot keeps its entry.
    if (named && named->slot() == p_slot) {
        cut.back = theirs[key];
        theirs.erase(key);
    }
    return cut;
}

} // namespace oskel
