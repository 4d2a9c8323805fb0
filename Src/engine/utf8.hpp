// Cuts of the engine's lines and texts that respect UTF-8 characters, on top
// of the library's UTF-8 helper (tably/utf8.hpp).  Lines are measured in
// display columns; where a line, a section or a slice of text is cut, the
// cut falls between characters, so that no character is split in two.
// Not installed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "tably/utf8.hpp"

namespace tably_d_m::detail::utf8 {

struct char_span {
  std::size_t start, len;
};

// The character that holds byte p of s (p < s.size()).
constexpr char_span char_holding(std::string_view s, std::size_t p) {
  for (std::size_t k = 0; k <= 3 && k <= p; ++k) {
    const std::size_t st = p - k;
    if (is_continuation(s[st])) continue;
    const auto n = static_cast<std::size_t>(char_at(s, st).len());
    return n > k ? char_span{st, n} : char_span{p, 1};
  }
  return {p, 1};
}

// Where a slice s[0, cut) ends, moved back to the start of the character
// that the cut would split.
constexpr std::size_t clip_back(std::string_view s, std::size_t cut) {
  if (cut == 0 || cut >= s.size() || !is_continuation(s[cut])) return cut;
  const char_span ch = char_holding(s, cut - 1);
  return ch.start + ch.len > cut ? ch.start : cut;
}

// Where a slice that should start at byte `from` of s starts: inside a
// character it moves forward to the next one.
constexpr std::size_t start_at(std::string_view s, std::size_t from) {
  if (from == 0 || from >= s.size() || !is_continuation(s[from])) return from;
  const char_span ch = char_holding(s, from);
  return ch.start < from ? std::min(ch.start + ch.len, s.size()) : from;
}

// fit() for the engine's lines, compiled on its own: inlined into the scan,
// the decoding spills bytes that it reads back wider, a stall on every
// character.
span fit_line(const char* s, std::size_t n, int32_t cols, std::size_t room);

// The first `cols` columns of s: its whole characters that end by column
// `cols`, the zero-width characters after them included.
constexpr span columns(std::string_view s, int32_t cols) { return fit(s.data(), s.size(), cols, s.size()); }

// Where a line of at most `cols` columns that starts s ends: as columns(),
// but a first character wider than the line is taken whole (with the
// zero-width characters after it), so that every line makes progress.
constexpr span line_end(std::string_view s, int32_t cols) {
  span p = columns(s, cols);
  if (p.bytes == 0 && !s.empty()) {
    const character ch = char_at(s, 0);
    p = columns(s, ch.width());
  }
  return p;
}

}  // namespace tably_d_m::detail::utf8

namespace tably_d_m {
namespace utf8 = detail::utf8;
}  // namespace tably_d_m
