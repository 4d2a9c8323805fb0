// The stop after a fatal message, on its way from err_head to the outermost
// call on the record that stopped, which hands it to the stop handler.  Not
// installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tably/tably.hpp"

namespace tably_d_m {

// Thrown once the stopping message is complete and every unit is flushed.
// The engine's own nested calls on the record (the input-error report) let
// it pass; the outermost call on the record settles the record and then
// calls the handler.  The name is copied, so the record may go away before
// the handler runs.
struct stop_signal {
  int32_t stop_level = 0;
  int32_t print_level = 0;
  int32_t error_index = 0;
  char name[32] = {};
  std::size_t name_len = 0;
  std::string_view name_view() const { return {name, name_len}; }
};

// Throws the stop of the record's open message (levels and index from tbrk).
[[noreturn]] void stop_program(const tably_ty& e);

// As tably(), except that a stop is not handed to the handler: the record is
// settled and the stop_signal leaves the call.  The C binding uses it to
// call the handler once its lock is released.
void tably_stoppable(tably_ty& e, std::string_view text, const tably_data& data = {});

// Calls the stop handler (the default one ends the process with status 0).
void call_stop_handler(const stop_signal& s);

// Finishes what is open on the record before a stop that comes from outside
// its own text (a report of the binding): a table (its held-back sections
// printed, its store released), a message (its closing rule; one that was
// to stop the program is not counted), a suppressed message.  The record is
// then as after $B.  (errors.cpp)
void finish_open(tably_ty& e);

}  // namespace tably_d_m
