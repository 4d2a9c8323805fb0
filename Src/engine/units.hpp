// Internal services of the units table (units.cpp) for the C binding.  Not
// installed.
#pragma once

#include <cstdint>
#include <mutex>

#include "tably/tably.hpp"

namespace tably_d_m {

// The lock that a call of the binding holds on a unit for the whole call,
// so that the lines of calls that share the unit are never interleaved: the
// unit's own, or unit 0's for a unit that names no open stream (its lines go
// there).  Never destroyed.  A unit attached or closed while a call runs
// may change which lock its lines follow.
std::mutex& unit_turn(int32_t unit);

// True while this thread runs a line sink: tably(), dtably() and the
// binding's set-up and file operations are then refused.
bool sink_running();

}  // namespace tably_d_m
