#pragma once

// Paired enemies (the seraphs) keep each other's EnemyRef in m["mate"]. Two refs held in each other's store
// dictionaries never reach a count of zero, so a pair would never give its slots back. The links are cut
// when one of the pair dies (its dead bit is set) and again when its slot is released or reset.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>

namespace oskel {

struct EnemyStore;

// The values a cut took out of the dictionaries. Dropping them can release enemies, and so run the store's
// release, so the caller keeps them until its own slot is consistent.
struct CutMateLinks {
    godot::Variant mate; // this slot's "mate"
    godot::Variant back; // the partner's "mate", when it named this slot
};

// For a seraph's slot 2 <= slot < capacity: erases its "mate", and the partner's "mate" when that names this
// slot. Any other slot is left alone.
CutMateLinks cut_mate_links(EnemyStore &p_store, int64_t p_slot);

} // namespace oskel
