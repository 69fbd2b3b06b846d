#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/rid.hpp>

namespace godot {

// A shareable engine resource. Resources that own a server object (textures) answer its RID.
class Resource : public RefCounted {
    GDEXTENSION_CLASS(Resource, RefCounted)

    String _name;
    String _path;

protected:
    static void _bind_methods();

public:
    // Not virtual, as in the bindings: a resource that owns a server object answers through _get_rid.
    RID get_rid() const { return _get_rid(); }
    virtual RID _get_rid() const;

    void set_name(const String &p_name) { _name = p_name; }
    String get_name() const { return _name; }
    void set_path(const String &p_path) { _path = p_path; }
    String get_path() const { return _path; }
};

} // namespace godot
