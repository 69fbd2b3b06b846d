#pragma once

#include <godot_cpp/core/defs.hpp>

#include <cstdint>

namespace godot {

class String;

// An opaque server handle. Zero is the empty RID; the stand-in's servers hand out ids that are never reused.
class RID {
    uint64_t _id = 0;

    friend RID make_standin_rid(uint64_t p_id);

public:
    RID() = default;

    int64_t get_id() const { return int64_t(_id); }
    bool is_valid() const { return _id != 0; }

    bool operator==(const RID &p_other) const { return _id == p_other._id; }
    bool operator!=(const RID &p_other) const { return _id != p_other._id; }
    _STANDIN_VARIANT_COMPARE
    bool operator<(const RID &p_other) const { return _id < p_other._id; }
    bool operator<=(const RID &p_other) const { return _id <= p_other._id; }
    bool operator>(const RID &p_other) const { return _id > p_other._id; }
    bool operator>=(const RID &p_other) const { return _id >= p_other._id; }
};

// Stand-in only (the servers and the kit make RIDs with it); the library never calls it.
inline RID make_standin_rid(uint64_t p_id) {
    RID rid;
    rid._id = p_id;
    return rid;
}

} // namespace godot
