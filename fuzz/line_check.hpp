// Output streams for the fuzz targets: units 6 and 0 go to streams that
// keep nothing but check every line as it is written.  A line wider than
// 250 display columns is a fault, except the two lines of an input-error
// report that quote the caller's text: the excerpt (a double quote, at most
// the line length plus one bytes of the text, a double quote), and the
// whole text after "All of text".
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tably/tably.hpp"

namespace fuzz {

constexpr std::size_t max_line = 250;

// A line of the line buffer has at most 1000 bytes: longer lines are
// measured as too wide.
constexpr std::size_t kept_bytes = 1100;

struct line_checker {
  std::size_t len = 0;         // bytes of the line being written
  char head[kept_bytes] = {};  // its first bytes
  bool quote_all = false;      // the previous line was "All of text"
  std::size_t pending = 0;     // length of a long quoted line waiting for "All of text"
  std::size_t worst = 0;       // longest line not allowed to be long
  std::size_t lines = 0;
  char shown[400] = {};  // the start of that line, for the report
  char pending_text[400] = {};

  void note(std::size_t n, const char* text) {
    if (n <= worst) return;
    worst = n;
    std::memcpy(shown, text, sizeof shown);
  }

  // The display columns of the line (beyond the bytes kept: too wide).
  std::size_t columns() const {
    if (len > kept_bytes) return len;
    return static_cast<std::size_t>(tably_d_m::detail::utf8::width(head, len));
  }

  void end_line() {
    const bool is_all_of_text = len == 11 && std::memcmp(head, "All of text", 11) == 0;
    if (pending && !is_all_of_text) note(pending, pending_text);
    pending = 0;
    if (len > max_line && !quote_all && columns() > max_line) {
      if (head[0] == '"' && len <= max_line + 3) {
        pending = len;  // an excerpt, if "All of text" follows
        std::memcpy(pending_text, head, sizeof pending_text);
      } else {
        note(columns(), head);
      }
    }
    quote_all = is_all_of_text;
    len = 0;
    ++lines;
  }

  void put(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') {
        end_line();
      } else {
        if (len < sizeof head) head[len] = p[i];
        ++len;
      }
    }
  }

  // At the end of an input: the fault, if any, ends the run.
  void verdict(const char* unit) {
    if (pending) note(pending, pending_text);
    if (len > max_line && !quote_all && columns() > max_line) note(columns(), head);
    if (worst > max_line) {
      std::fprintf(stderr,
                   "unit %s: a line of %zu columns was written (at most %zu allowed):\n%.*s\n",
                   unit, worst, max_line, static_cast<int>(std::min(worst, sizeof shown)), shown);
      std::abort();
    }
    *this = line_checker{};
  }
};

// With TABLY_FUZZ_ECHO set, everything written is also copied to standard
// error, so that a reproducer shows its output.
inline ssize_t checker_write(void* cookie, const char* buf, std::size_t n) {
  static const bool echo = std::getenv("TABLY_FUZZ_ECHO") != nullptr;
  if (echo) std::fwrite(buf, 1, n, stderr);
  static_cast<line_checker*>(cookie)->put(buf, n);
  return static_cast<ssize_t>(n);
}

struct checked_units {
  line_checker out, err;
  std::FILE* fout = nullptr;
  std::FILE* ferr = nullptr;

  void open() {
    cookie_io_functions_t io{nullptr, checker_write, nullptr, nullptr};
    fout = fopencookie(&out, "w", io);
    ferr = fopencookie(&err, "w", io);
    if (!fout || !ferr) std::abort();
    (void)tably_d_m::attach_unit(6, fout);
    (void)tably_d_m::attach_unit(0, ferr);
  }

  void verdict() {
    std::fflush(fout);
    std::fflush(ferr);
    out.verdict("6");
    err.verdict("0");
  }
};

}  // namespace fuzz
