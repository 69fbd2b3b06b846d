#pragma once

#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/variant.hpp>
