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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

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
constexpr int32_t code_point_width(uint32_t cp) {
  const uint8_t block = width_block[cp >> 8];
  const uint32_t lo = cp & 0xFF;
  return static_cast<int32_t>((width_bits[block][lo >> 5] >> ((lo & 31) * 2)) & 3);
}

// One character of a text: its length in bytes, its display width and
// whether it is a well-formed sequence (ASCII included).  Packed into one
// integer: a structure of separate fields is returned through memory by
// GCC, and read back wider than it was written, a stall on every character.
struct character {
  uint32_t bits = 1 | 1 << 4 | 1 << 6;
  constexpr character() = default;
  constexpr character(int32_t len, int32_t width, bool valid)
      : bits(static_cast<uint32_t>(len) | static_cast<uint32_t>(width) << 4 | (valid ? 1u : 0u) << 6) {}
  constexpr int32_t len() const { return static_cast<int32_t>(bits & 0xF); }
  constexpr int32_t width() const { return static_cast<int32_t>(bits >> 4 & 3); }
  constexpr bool valid() const { return (bits >> 6 & 1) != 0; }
};

// The character that starts at s[i] (i < n): a well-formed sequence that
// ends by s[n - 1], else the byte alone.  Straight-line code for each
// length: this is the inner loop of every measure.
constexpr character char_at(const char* s, std::size_t n, std::size_t i) {
  // Straight-line code for each length, the bytes held in 32 bits: this is
  // the inner loop of every measure.
  constexpr character invalid{1, 1, false};
  const auto byte = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
  const auto is_cont = [](uint32_t b) { return (b & 0xC0u) == 0x80u; };
  const uint32_t b0 = byte(0);
  if (b0 < 0x80) return {1, 1, true};
  if (b0 < 0xC2) return invalid;
  if (b0 < 0xE0) {
    if (i + 1 >= n) return invalid;
    const uint32_t b1 = byte(1);
    if (!is_cont(b1)) return invalid;
    return {2, code_point_width((b0 & 0x1Fu) << 6 | (b1 & 0x3Fu)), true};
  }
  if (b0 < 0xF0) {
    if (i + 2 >= n) return invalid;
    const uint32_t b1 = byte(1), b2 = byte(2);
    if (!is_cont(b1) || !is_cont(b2) || (b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0)) return invalid;
    return {3, code_point_width((b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu)), true};
  }
  if (b0 < 0xF5) {
    if (i + 3 >= n) return invalid;
    const uint32_t b1 = byte(1), b2 = byte(2), b3 = byte(3);
    if (!is_cont(b1) || !is_cont(b2) || !is_cont(b3) || (b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))
      return invalid;
    return {4, code_point_width((b0 & 0x07u) << 18 | (b1 & 0x3Fu) << 12 | (b2 & 0x3Fu) << 6 | (b3 & 0x3Fu)), true};
  }
  return invalid;
}
constexpr character char_at(std::string_view s, std::size_t i) { return char_at(s.data(), s.size(), i); }

// The well-formed UTF-8 sequence that starts s, or empty (ASCII, a stray
// continuation byte, a cut or invalid sequence).
constexpr std::string_view sequence(std::string_view s) {
  if (s.empty() || static_cast<unsigned char>(s.data()[0]) < 0x80) return {};
  const character ch = char_at(s, 0);
  return ch.valid() ? s.substr(0, static_cast<std::size_t>(ch.len())) : std::string_view{};
}

// The number of ASCII bytes that start the n bytes at s; at run time eight
// at a time.
constexpr std::size_t ascii_prefix(const char* s, std::size_t n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (!std::is_constant_evaluated()) {
      for (; i + 8 <= n; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, s + i, 8);
        const uint64_t high = word & 0x8080808080808080ULL;
        if (high != 0) return i + static_cast<std::size_t>(std::countr_zero(high) >> 3);
      }
    }
  }
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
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
    w += ch.width();
    i += static_cast<std::size_t>(ch.len());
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
    if (static_cast<unsigned char>(s[p.bytes]) < 0x80) {
      if (p.cols >= cols || p.bytes >= room) break;
      ++p.bytes;
      ++p.cols;
      continue;
    }
    const character ch = char_at(s, n, p.bytes);
    if (p.cols + ch.width() > cols || p.bytes + static_cast<std::size_t>(ch.len()) > room) break;
    p.bytes += static_cast<std::size_t>(ch.len());
    p.cols += ch.width();
  }
  return p;
}

// Whether the last character of s that takes room is two columns wide (a
// line length of 1 writes it as a line of its own).
constexpr bool ends_wide(const char* s, std::size_t n) {
  int32_t last = 0;
  for (std::size_t i = 0; i < n;) {
    const character ch = char_at(s, n, i);
    if (ch.width() != 0) last = ch.width();
    i += static_cast<std::size_t>(ch.len());
  }
  return last == 2;
}

}  // namespace tably_d_m::detail::utf8
