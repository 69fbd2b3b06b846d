// The one text form of a value that both the engine (through the GDScript encoder the probe script carries)
// and this program write, so that equal texts mean bit-equal values: a float as the hex of its IEEE bytes,
// float32 components likewise, text as the hex of its UTF-8, containers element by element.
//
//   N  B0 B1  I<decimal>  F<8 bytes hex>  S<utf-8 hex>  &<utf-8 hex> (StringName)
//   V<2 float32>  v<x>,<y>  R<4 float32>  r<x>,<y>,<w>,<h>  T<6 float32: x, y, origin>  C<4 float32>
//   [e e ...]  {k=v k=v ...}  P<type>[e e ...] (packed arrays, elements as the scalars above)  O<class>
#pragma once

#include <godot_cpp/variant/variant.hpp>

#include <string>
#include <vector>

namespace engine_check {

std::string encode(const godot::Variant &p_value);

// The elements of an Array or of a packed array, in order (a packed array's as the Variants a script's loop
// over it sees); empty for any other value.
std::vector<godot::Variant> elements_of(const godot::Variant &p_container);

// p_code of every element, joined by p_separator.
template <typename Code>
std::string joined_codes(const std::vector<godot::Variant> &p_elements, const char *p_separator,
                         Code &&p_code) {
    std::string out;
    for (size_t i = 0; i < p_elements.size(); i++) {
        if (i > 0) out += p_separator;
        out += p_code(p_elements[i]);
    }
    return out;
}

// The same encoder in GDScript, as the probe script defines it (function _enc).
extern const char *const GD_ENCODER;

// A value's code read back as a tree, to compare with a tolerance and to show readably.
struct CodeNode {
    char kind = 'N';
    std::string text;            // the scalar's code after its kind letter
    std::vector<CodeNode> items; // an Array's or packed array's elements, a Dictionary's keys and values
};

bool parse_code(const std::string &p_code, CodeNode &r_node);
std::string readable(const CodeNode &p_node);

// Whether two codes differ only by at most p_max_ulp units in the last place of each float (in float32 steps
// for a float32 component, or a double that holds a float32 value); any two NaNs are equal, signed zeros not.
bool within_ulp(const CodeNode &p_a, const CodeNode &p_b, uint64_t p_max_ulp);

} // namespace engine_check
