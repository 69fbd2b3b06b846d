#pragma once

// The text forms in which a call script prints values: the same forms its literals use, so output can be
// pasted back as input. Objects and RIDs get per-run numbers so outputs compare across runs.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace kit::script {

class ValuePrinter {
public:
    std::string print(const godot::Variant &p_value);

    static std::string print_float(double p_value);
    static std::string quote(const std::string &p_utf8);

private:
    std::map<uint64_t, int> object_numbers_;
    std::map<int64_t, int> rid_numbers_;

    void append(std::string &r_out, const godot::Variant &p_value);
    std::string object_text(const godot::Variant &p_value);
    std::string rid_text(int64_t p_id);
};

} // namespace kit::script
