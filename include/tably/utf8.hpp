// tably: UTF-8 characters and their display widths.
//
// The one UTF-8 helper of the library: the engine measures and cuts its
// lines with it, and the text check (checking.hpp) measures heading texts
// with it, at compile time or at run time, so that the two agree.
//
// A character is a well-formed UTF-8 sequence (no overlong form, surrogate
// or code point above U+10FFFF); any other byte is a character of its own,
// one column wide.  The display width of a code point is 0 for nonspacing
// and enclosing marks (Mn, Me), format characters (Cf, ZERO WIDTH JOINER
// among them) and variation selectors, 2 for East Asian Width W and F, and 1
// for every other one (ambiguous widths count 1): the tables are generated
// from the Unicode Character Database (unicode_width.hpp).  ASCII text takes
// a fast path throughout.
//
// Included by tably.hpp; its names are not part of the stable interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tably/unicode_width.hpp"

namespace tably_d_m::detail::utf8 {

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

constexpr bool is_continuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

// The display width of a code point (below 0x110000).
constexpr int32_t code_point_width(char32_t cp) {
  const uint8_t block = width_block[cp >> 8];
  const uint32_t lo = cp & 0xFF;
  return static_cast<int32_t>((width_bits[block][lo >> 5] >> ((lo & 31) * 2)) & 3);
}

// One character of a text: its length in bytes and its display width.
struct character {
  int32_t len = 1;
  int32_t width = 1;
  bool valid = true;  // a well-formed sequence (ASCII included)
};

// The character that starts at s[i] (i < n): a well-formed sequence that
// ends by s[n - 1], else the byte alone.
constexpr character char_at(const char* s, std::size_t n, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {1, 1, true};
  const std::size_t len = lead_len(b);
  if (len == 1 || i + len > n) return {1, 1, false};
  char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if (!follows(b, k, c)) return {1, 1, false};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {static_cast<int32_t>(len), code_point_width(cp), true};
}
constexpr character char_at(std::string_view s, std::size_t i) { return char_at(s.data(), s.size(), i); }

// The well-formed UTF-8 sequence that starts s, or empty (ASCII, a stray
// continuation byte, a cut or invalid sequence).
constexpr std::string_view sequence(std::string_view s) {
  if (s.empty() || static_cast<unsigned char>(s.data()[0]) < 0x80) return {};
  const character ch = char_at(s, 0);
  return ch.valid ? s.substr(0, static_cast<std::size_t>(ch.len)) : std::string_view{};
}

// Whether the n bytes at s are all ASCII.
constexpr bool is_ascii(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// The display width of the n bytes at s.
constexpr int32_t width(const char* s, std::size_t n) {
  int32_t w = 0;
  std::size_t i = 0;
  while (i < n) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++w;
      ++i;
      continue;
    }
    const character ch = char_at(s, n, i);
    w += ch.width;
    i += static_cast<std::size_t>(ch.len);
  }
  return w;
}
constexpr int32_t width(std::string_view s) { return width(s.data(), s.size()); }

// A prefix of whole characters: its bytes and its display width.
struct span {
  std::size_t bytes = 0;
  int32_t cols = 0;
};

// The longest prefix of the n bytes at s that is made of whole characters
// and takes at most `cols` columns and `room` bytes.  Zero-width characters
// that follow within the rooms belong to it.
constexpr span fit(const char* s, std::size_t n, int32_t cols, std::size_t room) {
  span p;
  while (p.bytes < n) {
    const character ch = static_cast<unsigned char>(s[p.bytes]) < 0x80 ? character{} : char_at(s, n, p.bytes);
    if (p.cols + ch.width > cols || p.bytes + static_cast<std::size_t>(ch.len) > room) break;
    p.bytes += static_cast<std::size_t>(ch.len);
    p.cols += ch.width;
  }
  return p;
}

// The first `count` characters of s (fewer when s ends before).
constexpr span first_chars(const char* s, std::size_t n, int32_t count) {
  span p;
  for (int32_t k = 0; k < count && p.bytes < n; ++k) {
    const character ch = char_at(s, n, p.bytes);
    p.bytes += static_cast<std::size_t>(ch.len);
    p.cols += ch.width;
  }
  return p;
}

// Whether the last character of s that takes room is two columns wide (a
// line length of 1 writes it as a line of its own).
constexpr bool ends_wide(const char* s, std::size_t n) {
  int32_t last = 0;
  for (std::size_t i = 0; i < n;) {
    const character ch = char_at(s, n, i);
    if (ch.width != 0) last = ch.width;
    i += static_cast<std::size_t>(ch.len);
  }
  return last == 2;
}

}  // namespace tably_d_m::detail::utf8
