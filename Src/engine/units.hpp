// Internal services of the units table (units.cpp) for the C binding.  Not
// installed.
#pragma once

#include <cstdint>

#include "tably/tably.hpp"

namespace tably_d_m {

// attach_unit_sink without exceptions: 0, EINVAL for the free-slot marker,
// EMFILE when no unit slot is free, EDEADLK from inside the unit's own sink
// (the unit's binding is then unchanged).
int32_t bind_unit_sink(int32_t unit, line_sink sink, void* user);

// True while this thread runs a line sink: tably(), dtably() and the
// binding's set-up and file operations are then refused.
bool sink_running();

}  // namespace tably_d_m
