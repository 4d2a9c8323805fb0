// Helpers of the C binding's tests: records ready for use, notes written
// from a child process, files and the binding's own reports.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tably/dtably.h>
#include <tably/tably.hpp>

#include "support.hpp"

namespace tb {

// The programs that take their records from record() share one interface,
// made when the first record is asked for: plenty of slots, and thread
// buffers 0 to threads - 1.
inline constexpr int slots = 400;
inline constexpr int threads = 4;

// A record with its defaults (and a name when given), in a slot of its own.
inline dtably_ty record(const char* name = nullptr) {
  static const bool ready = [] {
    allocate_dtably_interface(slots, threads);
    return true;
  }();
  (void)ready;
  dtably_ty e;
  get_dtably_defaults(&e);
  if (name) std::strcpy(e.ename, name);
  return e;
}

// A line written to unit 6 by a child process, for the parent to compare.
inline void note(const char* fmt, ...) {
  char s[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(s, sizeof s, fmt, ap);
  va_end(ap);
  tably_d_m::write_line(6, s, n < 0 ? 0 : static_cast<std::size_t>(n));
}

// The whole contents of a file as lines (empty when it cannot be read).
inline std::vector<std::string> file_lines(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return {};
  std::vector<std::string> v = tt::read_lines(f);
  std::fclose(f);
  return v;
}

// The test program's own directory (tt::scratch_dir).
using tt::scratch_dir;

}  // namespace tb

namespace tb {

// The binding's own reports, as printed through its report record.
inline std::vector<std::string> report_G1() {
  return tt::message(
      tt::header("get_dtably_defaults", 3, 6, 5),
      {"Before any call you first must execute 'allocate_dtably_interface(maxcstructs, "
       "maxcthreads).'"});
}
// n and m of one digit each (the break of the body depends on their width).
inline std::vector<std::string> report_G2(int n, int m) {
  return tt::message(
      tt::header("get_dtably_defaults", 3, 6, 6),
      {"The number " + std::to_string(n) +
           " of different copies of structure dtably_ty available to use is restricted "
           "to " +
           std::to_string(m) + ".  Need to increase value maxcstructs",
       "to the number used in C applications."});
}
inline std::vector<std::string> report_B1() {
  return tt::message(tt::header("calldtably", 3, 6, 1),
                     {"Before any use of dtably(), you first must execute "
                      "'allocate_dtably_interface(maxcstructs, maxcthreads).'"});
}
inline std::vector<std::string> report_B2() {
  return tt::message(tt::header("calldtably", 3, 6, 2),
                     {"You must first increase maxctreads to account for maximum number of OpenMP "
                      "threads in 'allocate_d tably_interface (maxcstructs,",
                      "maxcthreads).'"});
}

}  // namespace tb
