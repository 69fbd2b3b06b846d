#pragma once

#include <godot_cpp/variant/string.hpp>

#include <type_traits>

namespace godot {

// A path to a node; the stand-in keeps its text only.
class NodePath {
    String _path;

public:
    NodePath() = default;
    NodePath(const char *p_path) : _path(p_path) {}
    template <typename S, std::enable_if_t<std::is_same_v<S, String>, int> = 0>
    NodePath(const S &p_path) : _path(p_path) {}

    bool is_empty() const { return _path.is_empty(); }
    operator String() const { return _path; }
    bool operator==(const NodePath &p_path) const { return _path == p_path._path; }
    bool operator!=(const NodePath &p_path) const { return _path != p_path._path; }
};

} // namespace godot
