#pragma once

#include <godot_cpp/variant/string.hpp>

namespace godot {

// A path to a node; the stand-in keeps its text only.
class NodePath {
    String _path;

    friend class String;

public:
    NodePath() = default;
    NodePath(const char *p_path) : _path(p_path) {}
    NodePath(const String &p_path) : _path(p_path) {}

    bool is_empty() const { return _path.is_empty(); }
    bool operator==(const NodePath &p_path) const { return _path == p_path._path; }
    bool operator!=(const NodePath &p_path) const { return _path != p_path._path; }
    _STANDIN_VARIANT_COMPARE
};

} // namespace godot
