/*
 * Builds the labels of a matrix axis: an optional prefix, a right-aligned index and an optional
 * suffix, or a text alone. Settings are copied into axis_labels, then a measuring pass over the
 * label texts fixes the column widths, and only then are texts taken and labels written one by
 * one. Measuring must come before the first take, because it starts from krm, which each take
 * moves forward. Lengths are kept both in bytes, for copying, and in display columns, for
 * alignment.
 */
#include "matrix/labels.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/utf8.hpp"

namespace tably_d_m {

namespace {

uint64_t magnitude(int64_t v) {
  // Negating after the conversion to unsigned keeps the most negative int64_t defined: it gives
  // 2^63.
  return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

}  // namespace

void set_labels(axis_labels& a, const detail::axis_spec& spec, bool columns) {
  a = axis_labels{};
  a.kr1 = spec.kr1;
  a.kr2 = spec.kr2;
  a.krm = spec.krm;
  // Taking texts advances krm and finally zeroes it, so the starting position is kept apart for a
  // restart.
  a.krm_first = spec.krm;
  a.iadjust = spec.iadjust;
  std::memcpy(a.prefix, columns ? "Col " : "Row ", 4);
  a.prefix_n = a.prefix_w = 4;
}

namespace {

// The next `count` characters of the text after position `from`, within
// lentxt; false when the text ends before them.
bool label_text(const detail::reader& rd, int32_t from, int32_t count, utf8::span& t) {
  // Position `from` lies just before the next character, so it serves directly as a zero-based
  // offset.
  const std::size_t avail = rd.lentxt > from ? static_cast<std::size_t>(rd.lentxt - from) : 0;
  const char* s = rd.text.data() + from;
  t = {};
  for (int32_t k = 0; k < count; ++k) {
    if (t.bytes >= avail) return false;
    const utf8::character ch = utf8::char_at(s, avail, t.bytes);
    t.bytes += static_cast<std::size_t>(ch.len());
    t.cols += ch.width();
  }
  return true;
}

// Whether "$O" follows position p, within lentxt; -1 when the text ends
// before two characters.
int texts_end_at(const detail::reader& rd, int32_t p) {
  if (p + 2 > rd.lentxt) return -1;
  return rd.at(p + 1) == '$' && rd.at(p + 2) == 'O' ? 1 : 0;
}

}  // namespace

void layout_labels(axis_labels& a, int32_t count, const detail::reader& rd) {
  // The columns of the prefix and the suffix: the widest texts the labels
  // take, as take_next_label_texts takes them (stopping silently where it
  // will report the end of the text).
  a.pw = a.kr1 > 0 ? a.kr1 : 0;
  a.sw = a.kr2 > 0 ? a.kr2 : 0;
  if (a.krm != 0) {
    int32_t pw = 0, sw = 0, p = a.krm;
    bool measured = false;
    for (int32_t k = 0; k < count; ++k) {
      utf8::span t;
      if (a.kr1 > 0) {
        if (!label_text(rd, p, a.kr1, t)) break;
        pw = std::max(pw, t.cols);
        p += static_cast<int32_t>(t.bytes);
      }
      if (a.kr2 > 0) {
        if (!label_text(rd, p, a.kr2, t)) break;
        sw = std::max(sw, t.cols);
        p += static_cast<int32_t>(t.bytes);
      }
      measured = true;
      // Both outcomes end the measuring: the texts are used up, or the directive text is. Widths
      // found so far stand.
      if (texts_end_at(rd, p) != 0) break;
    }
    if (measured) {
      a.pw = a.kr1 > 0 ? pw : 0;
      a.sw = a.kr2 > 0 ? sw : 0;
    }
  }
  if (a.kr1 < 0) {
    a.krw = a.sw;
    a.index_w = 0;
    return;
  }
  const int64_t f = 1 + a.iadjust;
  const int64_t t = static_cast<int64_t>(count) + a.iadjust;
  uint64_t m = magnitude(f);
  // When t is zero or negative, f lies further from zero, so its magnitude already covers the
  // whole range.
  if (t > 0 && static_cast<uint64_t>(t) > m) m = static_cast<uint64_t>(t);
  a.plus = f < 0;
  // With 10 labels and iadjust -3 the indices run from -2 to 7: m is 7, plus is set and the field
  // is 2 wide.
  a.index_w = digit_count(m) + (a.plus ? 1 : 0);
  a.krw = a.pw + a.index_w + a.sw;
}

void take_next_label_texts(ctx& c, axis_labels& a) {
  const detail::reader& rd = c.w.rd;
  utf8::span t;
  if (a.kr1 > 0) {
    if (!label_text(rd, a.krm, a.kr1, t)) tably_error(c, 1, msg::m_past_end);
    std::memcpy(a.prefix, rd.text.data() + a.krm, t.bytes);
    a.prefix_n = static_cast<int32_t>(t.bytes);
    a.prefix_w = t.cols;
    a.krm += static_cast<int32_t>(t.bytes);
  }
  if (a.kr2 > 0) {
    if (!label_text(rd, a.krm, a.kr2, t)) tably_error(c, 1, msg::m_past_end);
    std::memcpy(a.suffix, rd.text.data() + a.krm, t.bytes);
    a.suffix_n = static_cast<int32_t>(t.bytes);
    a.suffix_w = t.cols;
    a.krm += static_cast<int32_t>(t.bytes);
  }
  const int ends = texts_end_at(rd, a.krm);
  if (ends < 0) tably_error(c, 1, msg::m_past_end);
  // Zero stops further taking, so later labels repeat the prefix and suffix taken last.
  if (ends > 0) a.krm = 0;  // texts used up
}

namespace {

// A text of the label, filled out with blanks to `cols` columns.
char* put_text(char* out, const char* text, int32_t n, int32_t w, int32_t cols) {
  std::memcpy(out, text, static_cast<std::size_t>(n));
  out += n;
  // Padding counts columns, not bytes: a two-byte character one column wide gets two blanks in a
  // field of three.
  for (int32_t k = w; k < cols; ++k) *out++ = ' ';
  return out;
}

}  // namespace

int32_t put_label(const axis_labels& a, int32_t k, char* out) {
  char* p = out;
  if (a.kr1 < 0)
    return static_cast<int32_t>(put_text(p, a.suffix, a.suffix_n, a.suffix_w, a.sw) - out);
  if (a.kr1 > 0) p = put_text(p, a.prefix, a.prefix_n, a.prefix_w, a.pw);
  const int64_t idx = static_cast<int64_t>(k) + a.iadjust;
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude(idx)).ptr;
  const int32_t nd = static_cast<int32_t>(end - digits);
  const char sign = idx < 0 ? '-' : (a.plus ? '+' : 0);
  const int32_t len = nd + (sign ? 1 : 0);
  // The blanks go before the sign, which stays next to its digits. Zero counts as non-negative and
  // gets "+" when plus is set.
  for (int32_t i = len; i < a.index_w; ++i) *p++ = ' ';
  if (sign) *p++ = sign;
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  p += nd;
  if (a.kr2 > 0) p = put_text(p, a.suffix, a.suffix_n, a.suffix_w, a.sw);
  return static_cast<int32_t>(p - out);
}

}  // namespace tably_d_m
