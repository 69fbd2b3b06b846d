#include "check.hpp"
#include "value_code.hpp"

#include <gtest/gtest.h>

namespace {
TEST(EngineCheck, Placeholder) {}
} // namespace
