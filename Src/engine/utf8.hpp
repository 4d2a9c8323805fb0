// Cuts that respect UTF-8 characters.  Widths, counts and line lengths are
// bytes; but where a line, a section or a slice of text is cut at a byte
// position, the cut moves to a character boundary, so that no character is
// split in two.  A byte that belongs to no valid sequence is a character of
// its own; a sequence that the end of the bytes at hand cuts off counts as
// a whole character (the rest of it may still follow in the text).
// Not installed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tably_d_m::utf8 {

// Length of the sequence that byte b starts: 1 for ASCII, for continuation
// bytes and for bytes that start no valid sequence (C0, C1, F5 to FF).
constexpr std::size_t lead_len(unsigned char b) {
  if (b < 0xC2) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF5) return 4;
  return 1;
}

// Whether b may stand at place k (1 to 3) of a sequence led by `lead`; the
// second byte also excludes overlong forms, surrogates and code points
// above U+10FFFF.
constexpr bool follows(unsigned char lead, std::size_t k, unsigned char b) {
  if ((b & 0xC0) != 0x80) return false;
  if (k != 1) return true;
  switch (lead) {
    case 0xE0: return b >= 0xA0;
    case 0xED: return b < 0xA0;
    case 0xF0: return b >= 0x90;
    case 0xF4: return b < 0x90;
    default: return true;
  }
}

// The length of the character that starts at byte st of s.
constexpr std::size_t char_len(std::string_view s, std::size_t st) {
  const auto lead = static_cast<unsigned char>(s[st]);
  const std::size_t n = lead_len(lead);
  for (std::size_t k = 1; k < n && st + k < s.size(); ++k)
    if (!follows(lead, k, static_cast<unsigned char>(s[st + k]))) return 1;
  return n;
}

constexpr bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// Whether a cut after byte `cut` of s (0 < cut <= s.size()) is plainly
// between characters: no sequence goes on with a byte that is not a
// continuation byte, and the bytes end with a whole ASCII character.  The
// quick answer for ASCII text.
constexpr bool plain_boundary(std::string_view s, std::size_t cut) {
  return cut < s.size() ? !is_continuation(s[cut]) : static_cast<unsigned char>(s[cut - 1]) < 0x80;
}

struct char_span {
  std::size_t start, len;
};

// The character that holds byte p of s (p < s.size()).
constexpr char_span char_at(std::string_view s, std::size_t p) {
  for (std::size_t k = 0; k <= 3 && k <= p; ++k) {
    const std::size_t st = p - k;
    if (is_continuation(s[st])) continue;
    const std::size_t n = char_len(s, st);
    return n > k ? char_span{st, n} : char_span{p, 1};
  }
  return {p, 1};
}

// Where a slice s[0, cut) ends, moved back to the start of the character
// that the cut would split.
constexpr std::size_t clip_back(std::string_view s, std::size_t cut) {
  if (cut == 0 || cut > s.size() || plain_boundary(s, cut)) return cut;
  const char_span ch = char_at(s, cut - 1);
  return ch.start + ch.len > cut ? ch.start : cut;
}

// Where a line s[0, cut) ends: a cut that would split a character moves back
// to its start, so the character begins the next line; but a character that
// starts at or before `first` (the first of its line) stays whole on the
// line, which is then up to three bytes longer, so every line makes
// progress.
constexpr std::size_t line_cut(std::string_view s, std::size_t cut, std::size_t first = 0) {
  if (cut == 0 || cut > s.size() || plain_boundary(s, cut)) return cut;
  const char_span ch = char_at(s, cut - 1);
  if (ch.start + ch.len <= cut) return cut;
  if (ch.start > first) return ch.start;
  return std::min(ch.start + ch.len, s.size());
}

// Where a slice that should start at byte `from` of s starts: inside a
// character it moves forward to the next one.
constexpr std::size_t start_at(std::string_view s, std::size_t from) {
  if (from == 0 || from >= s.size() || !is_continuation(s[from])) return from;
  const char_span ch = char_at(s, from);
  return ch.start < from ? std::min(ch.start + ch.len, s.size()) : from;
}

}  // namespace tably_d_m::utf8
