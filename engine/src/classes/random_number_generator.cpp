#include <godot_cpp/classes/random_number_generator.hpp>

#include <standin/random.hpp>

#include <godot_cpp/core/class_db.hpp>

#include <cmath>

namespace godot {

namespace {

// The engine's PCG32 constants: its default seed and stream.
constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
constexpr uint64_t DEFAULT_INC = 1442695040888963407ULL;
constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;

int leading_zeros(uint32_t p_x) {
    int n = 0;
    for (uint32_t bit = 0x80000000u; bit != 0 && (p_x & bit) == 0; bit >>= 1) n++;
    return n;
}

} // namespace

void RandomNumberGenerator::_bind_methods() {
    ClassDB::bind_method(D_METHOD("set_seed", "seed"), &RandomNumberGenerator::set_seed);
    ClassDB::bind_method(D_METHOD("get_seed"), &RandomNumberGenerator::get_seed);
    ClassDB::bind_method(D_METHOD("set_state", "state"), &RandomNumberGenerator::set_state);
    ClassDB::bind_method(D_METHOD("get_state"), &RandomNumberGenerator::get_state);
    ClassDB::bind_method(D_METHOD("randi"), &RandomNumberGenerator::randi);
    ClassDB::bind_method(D_METHOD("randf"), &RandomNumberGenerator::randf);
    ClassDB::bind_method(D_METHOD("randf_range", "from", "to"), &RandomNumberGenerator::randf_range);
    ClassDB::bind_method(D_METHOD("randi_range", "from", "to"), &RandomNumberGenerator::randi_range);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
}

// The engine randomises a new generator; the stand-in starts every one from the engine's default seed so
// that runs repeat.
RandomNumberGenerator::RandomNumberGenerator() {
    set_seed(DEFAULT_SEED);
}

uint32_t RandomNumberGenerator::_next() {
    const uint64_t old = _state;
    _state = old * MULTIPLIER + _inc;
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Uniform in [0, bound) without modulo bias; a bound of 0 stands for the full 32-bit range.
uint32_t RandomNumberGenerator::_bounded(uint32_t p_bound) {
    if (p_bound == 0) return _next();
    const uint32_t threshold = (0u - p_bound) % p_bound;
    for (;;) {
        const uint32_t r = _next();
        if (r >= threshold) return r % p_bound;
    }
}

// A float in [0, 1] with every representable value reachable: the exponent comes from the leading zeros
// of one draw, the mantissa from a second.
float RandomNumberGenerator::_unit() {
    if (!_queued.empty()) {
        const float roll = _queued.front();
        _queued.pop_front();
        return roll;
    }
    const uint32_t proto_exp_offset = _next();
    if (proto_exp_offset == 0) return 0;
    return std::ldexp(float(_next() | 0x80000001u), -32 - leading_zeros(proto_exp_offset));
}

void RandomNumberGenerator::set_seed(uint64_t p_seed) {
    _seed = p_seed;
    _state = 0;
    _inc = (DEFAULT_INC << 1u) | 1u;
    _next();
    _state += p_seed;
    _next();
}

uint64_t RandomNumberGenerator::get_seed() {
    return _seed;
}
void RandomNumberGenerator::set_state(uint64_t p_state) {
    _state = p_state;
}
uint64_t RandomNumberGenerator::get_state() const {
    return _state;
}

uint32_t RandomNumberGenerator::randi() {
    _draws++;
    return _next();
}

float RandomNumberGenerator::randf() {
    _draws++;
    return _unit();
}

float RandomNumberGenerator::randf_range(float p_from, float p_to) {
    _draws++;
    return _unit() * (p_to - p_from) + p_from;
}

int32_t RandomNumberGenerator::randi_range(int32_t p_from, int32_t p_to) {
    _draws++;
    if (p_from == p_to) return p_from;
    // The span is taken in 64 bits: the full int32 range would overflow the engine's int subtraction.
    const uint32_t bound = uint32_t(std::llabs(int64_t(p_from) - int64_t(p_to)) + 1);
    return int32_t(int64_t(_bounded(bound)) + (p_from < p_to ? p_from : p_to));
}

namespace standin {

void RngHook::queue_rolls(RandomNumberGenerator &p_rng, const std::vector<double> &p_rolls) {
    for (double roll : p_rolls) p_rng._queued.push_back(float(roll));
}

void RngHook::clear_rolls(RandomNumberGenerator &p_rng) {
    p_rng._queued.clear();
}
int64_t RngHook::draws(const RandomNumberGenerator &p_rng) {
    return p_rng._draws;
}
void RngHook::reset_draws(RandomNumberGenerator &p_rng) {
    p_rng._draws = 0;
}

} // namespace standin

} // namespace godot
