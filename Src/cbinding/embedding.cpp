// What a C program needs to embed the library: its own stop handler, line
// sinks and the error codes of units.  One stop handler serves the process,
// so a handler set from C is called through a C++ handler that passes the
// name as a C string.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "cbinding/dtablycall.hpp"
#include "engine/units.hpp"

namespace {

std::atomic<dtably_stop_handler> c_handler{nullptr};

void call_c_handler(const tably_d_m::stop_info& s) {
  char name[33];
  const std::size_t n = s.name.size() < 32 ? s.name.size() : 32;
  std::memcpy(name, s.name.data(), n);
  name[n] = '\0';
  if (dtably_stop_handler h = c_handler.load())
    h(s.stop_level, s.print_level, s.error_index, name);
  else
    std::exit(0);  // the default, as if no handler had been set
}

}  // namespace

extern "C" dtably_stop_handler dtably_set_stop_handler(dtably_stop_handler h) {
  const dtably_stop_handler before_c = c_handler.exchange(h);
  const tably_d_m::stop_handler before = tably_d_m::set_stop_handler(h ? call_c_handler : nullptr);
  return before == call_c_handler ? before_c : nullptr;
}

extern "C" int dtably_attach_sink(int unit, void (*sink)(void* user, const char* line, size_t n),
                                  void* user) {
  return tably_d_m::attach_unit_sink(unit, sink, user);
}

extern "C" int dtably_unit_error(int unit) { return tably_d_m::unit_error(unit); }
