#pragma once

// Engine strings that the library compares with or uses as keys (String, StringName, or Variant keys of
// dictionaries). Each group is a plain struct of such values with default member initialisers, for example
//
//     struct HitKeys { Variant crit = String("crit"), full = String("full"); };
//     const HitKeys &k = engine_names<HitKeys>();
//
// A group is made on first use, so a lookup in a per-frame path allocates nothing, and freed by
// free_engine_names() at SCENE deinitialisation, so no engine value outlives the engine; a use after that
// makes it again. Script thread only, like everything else here.

namespace oskel {

namespace engine_names_detail {
// Remembers how to free a group just made; groups are freed newest first.
void remember(void (*p_free)());
} // namespace engine_names_detail

template <typename Group>
class EngineNames {
public:
    static const Group &get() {
        if (instance == nullptr) {
            instance = new Group();
            engine_names_detail::remember(&release);
        }
        return *instance;
    }
    // The group when it is made, else null; never makes it (for checks that run at any time).
    static const Group *made() { return instance; }

private:
    static void release() {
        delete instance;
        instance = nullptr;
    }

    static inline Group *instance = nullptr;
};

template <typename Group>
inline const Group &engine_names() {
    return EngineNames<Group>::get();
}

// Frees every group made since the last call. Called from the entry's shutdown list.
void free_engine_names();

// How many groups are made now; tests use it to see that shutdown freed them all.
int engine_name_groups_made();

} // namespace oskel
