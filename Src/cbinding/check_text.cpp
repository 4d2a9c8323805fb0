// dtably_check_text: the text check of the C++ interface for C callers.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "tably/dtably.h"
#include "tably/tably.hpp"

// A null text is checked as an empty one, and position and detail may each be null.
extern "C" int dtably_check_text(const char* text, int* position, char* detail, int detail_size) {
  const tably_d_m::text_problem p =
      tably_d_m::check_text(text ? std::string_view(text) : std::string_view{});
  if (position) *position = p.position;
  if (detail && detail_size > 0) {
    // Cuts the detail to leave room for the NUL: a detail_size of 8 keeps at most 7 characters.
    const std::size_t n =
        std::min(std::strlen(p.detail), static_cast<std::size_t>(detail_size - 1));
    std::memcpy(detail, p.detail, n);
    detail[n] = '\0';
  }
  return p.ierr;
}
