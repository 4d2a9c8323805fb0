// Internal services of the units table (units.cpp) for the C binding.  Not
// installed.
#pragma once

#include <cstdint>

#include "tably/tably.hpp"

namespace tably_d_m {

// attach_unit_sink without exceptions: false for the free-slot marker or
// when no unit slot is free (the unit's binding is then unchanged).
bool bind_unit_sink(int32_t unit, line_sink sink, void* user);

}  // namespace tably_d_m
