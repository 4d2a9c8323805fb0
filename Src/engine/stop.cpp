// The stop handler: the one place where a fatal message ends the process,
// unless the program that embeds the library takes that decision over.
#include "engine/stop.hpp"

#include "engine/names.hpp"

#include "tably/dtably.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tably_d_m {

namespace {
std::atomic<stop_handler> handler{nullptr};  // nullptr: the default, exit(0)
}  // namespace

stop_handler set_stop_handler(stop_handler h) { return handler.exchange(h); }

void stop_program(const tably_ty& e) {
  stop_signal s;
  s.stop_level = e.tbrk[0];
  s.print_level = e.tbrk[1];
  s.error_index = e.tbrk[2];
  const std::string_view name = stop_name(e);
  std::memcpy(s.name, name.data(), name.size());
  s.name_len = name.size();
  throw s;
}

void call_stop_handler(const stop_signal& s) {
  const stop_info info{s.stop_level, s.print_level, s.error_index, s.name_view()};
  if (stop_handler h = handler.load()) {
    h(info);
    return;
  }
  std::exit(0);
}

// The ready handlers for programs that scripts run: the default's end with
// the status that tells a stopped run from one that succeeded.
void exit_with_failure(const stop_info&) { std::exit(EXIT_FAILURE); }

}  // namespace tably_d_m

extern "C" void dtably_exit_with_failure(int, int, int, const char*) { std::exit(EXIT_FAILURE); }
