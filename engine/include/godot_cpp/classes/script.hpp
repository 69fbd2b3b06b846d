#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

// A script resource; the stand-in's scripts carry no code, only identity (objects compare scripts by
// identity) and a name.
class Script : public Resource {
    GDEXTENSION_CLASS(Script, Resource)

protected:
    static void _bind_methods();
};

} // namespace godot
