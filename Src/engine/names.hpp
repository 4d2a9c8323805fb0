// The record's name, read by two rules for two readers, side by side.  Not
// installed.
#pragma once

#include <cstddef>
#include <string_view>

#include "tably/tably.hpp"

namespace tably_d_m {

// The error header's name ("NAME reports error: ..."): the characters before
// the first one whose code is 32 or less, at most 32.  A blank, a control
// character or a NUL ends it, so the blank padding of every name (set_ename,
// a C name copied in) never shows, and a name of several words prints as its
// first: the header's layout is one word, then " reports error:".
constexpr std::string_view header_name(const tably_ty& e) {
  std::size_t n = 0;
  while (n < sizeof(e.ename) && static_cast<unsigned char>(e.ename[n]) > 32) ++n;
  return {e.ename, n};
}

// The stop handler's name: the whole name up to a NUL, without its trailing
// blanks.  A handler takes the name for what the program called the record,
// so a name of several words ("heat solver") reaches it whole, and only the
// padding is left out.
constexpr std::string_view stop_name(const tably_ty& e) {
  std::size_t n = 0;
  while (n < sizeof(e.ename) && e.ename[n] != '\0') ++n;
  while (n > 0 && e.ename[n - 1] == ' ') --n;
  return {e.ename, n};
}

}  // namespace tably_d_m
