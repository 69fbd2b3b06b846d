#pragma once

// What the per-view schedulers gather before they choose: one candidate per record that is due, ordered by
// a 32-bit float priority (lower first). The buffers live in the RepCore between calls, empty, so a call
// allocates nothing once they have grown.

#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace oskel {

struct DeltaCandidate {
    float g = 0;    // lower is sent first
    size_t seq = 0; // order of addition, which decides between equal g
    int32_t list = 0;
    int32_t id = 0;
    godot::StringName key;
    int64_t kt = -1; // the view's tick of the record, -1 when it holds none
};

struct CorrectionCandidate {
    float prio = 0;
    size_t seq = 0;
    int32_t id = 0;
    godot::Vector2 pos; // the record's position when it was chosen
};

// Whether an entity lies outside the box around the view's hero that the schedulers treat as near: 200
// pixels across, 300 up and down.
inline bool outside_near_box(const godot::Vector2 &p_pos, const godot::Vector2 &p_hero) {
    return std::abs(p_pos.x - p_hero.x) > 200.0f || std::abs(p_pos.y - p_hero.y) > 300.0f;
}

// Sorts by priority, lowest first, keeping the order of addition among equal priorities without the buffer
// a stable sort would allocate. A NaN priority (a NaN coordinate) sorts after every number, so the order
// stays a strict weak one: std::sort may read out of bounds under one that is not.
template <typename Candidate>
void sort_by_priority(std::vector<Candidate> &r_candidates, float Candidate::*p_priority) {
    std::sort(r_candidates.begin(), r_candidates.end(),
              [p_priority](const Candidate &p_a, const Candidate &p_b) {
                  const float a = p_a.*p_priority, b = p_b.*p_priority;
                  const bool a_nan = a != a, b_nan = b != b;
                  if (a_nan != b_nan) return b_nan;
                  if (!a_nan && a != b) return a < b;
                  return p_a.seq < p_b.seq;
              });
}

// Lends one of the RepCore's kept buffers to a call. A nested call of the same method (script code run by a
// released value) finds the member empty and works in a buffer of its own; each goes back empty, the one
// with the larger capacity kept.
template <typename T>
class BorrowedBuffer {
public:
    explicit BorrowedBuffer(std::vector<T> &r_home) : home(r_home) { items.swap(home); }
    ~BorrowedBuffer() {
        items.clear();
        if (items.capacity() > home.capacity()) items.swap(home);
    }
    BorrowedBuffer(const BorrowedBuffer &) = delete;
    BorrowedBuffer &operator=(const BorrowedBuffer &) = delete;

    std::vector<T> items;

private:
    std::vector<T> &home;
};

} // namespace oskel
