#pragma once

#include <cstdint>

namespace godot {

// An object's instance id: never reused within a run, so a stale id looks up to null instead of to a newer
// object. Reference-counted objects carry bit 63, as the engine's ids do.
class ObjectID {
    uint64_t id = 0;

public:
    ObjectID() = default;
    explicit ObjectID(uint64_t p_id) : id(p_id) {}
    explicit ObjectID(int64_t p_id) : id(uint64_t(p_id)) {}

    bool is_ref_counted() const { return (id & (uint64_t(1) << 63)) != 0; }
    bool is_valid() const { return id != 0; }
    bool is_null() const { return id == 0; }

    operator uint64_t() const { return id; }
    operator int64_t() const { return int64_t(id); }

    bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
    bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
    bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

    void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
    void operator=(uint64_t p_uint64) { id = p_uint64; }
};

} // namespace godot
