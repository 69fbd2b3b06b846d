#pragma once

// ByteSource: a fuzz input read front to back. Past the end every read gives zeros, so any byte string is a
// whole program and a truncated one still runs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class ByteSource {
public:
    ByteSource(const uint8_t *p_data, size_t p_size) : data_(p_data), size_(p_size) {}

    bool exhausted() const { return pos_ >= size_; }
    size_t position() const { return pos_; }
    // The bytes read between two positions, in hex; reads past the end show as the zeros they gave.
    std::string hex(size_t p_from, size_t p_to) const {
        static const char DIGITS[] = "0123456789abcdef";
        std::string out;
        for (size_t i = p_from; i < p_to; i++) {
            const uint8_t b = i < size_ ? data_[i] : 0;
            out.push_back(DIGITS[b >> 4]);
            out.push_back(DIGITS[b & 15]);
        }
        return out;
    }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : (pos_++, uint8_t(0)); }
    // A choice among p_count options (0 when there are none); two bytes when one cannot reach them all.
    uint32_t below(size_t p_count) {
        if (p_count == 0) return 0;
        uint32_t value = byte();
        if (p_count > 256) value |= uint32_t(byte()) << 8;
        return uint32_t(value % p_count);
    }
    uint64_t u64() {
        uint64_t value = 0;
        for (int i = 0; i < 8; i++) value |= uint64_t(byte()) << (8 * i);
        return value;
    }
    int64_t i64() { return int64_t(u64()); }
    double f64() {
        const uint64_t bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    float f32() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; i++) bits |= uint32_t(byte()) << (8 * i);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
