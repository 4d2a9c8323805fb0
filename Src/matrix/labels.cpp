/*
 * Builds matrix labels from a prefix, an index padded to a common width, and a suffix. Settings
 * are copied first, then the layout fixes one width for the whole axis, which writing relies on.
 * Label texts overwrite the template in place, so a label repeats the last texts once they run
 * out.
 */
#include "matrix/labels.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace tably_d_m {

namespace {

int32_t decimal_digits(uint64_t v) {
  int32_t n = 1;
  while (v > 9) {
    v /= 10;
    ++n;
  }
  return n;
}

// Negating after the conversion to unsigned keeps the lowest int64_t value from overflowing.
uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

void set_labels(axis_labels& a, const reading::axis_spec& spec, bool columns) {
  a = axis_labels{};
  a.kr1 = spec.kr1;
  a.kr2 = spec.kr2;
  a.krm = spec.krm;
  a.krm_first = spec.krm;
  a.iadjust = spec.iadjust;
  std::memcpy(a.prefix, columns ? "Col " : "Row ", 4);
  std::memset(a.suffix, ' ', sizeof a.suffix);
}

void layout_labels(axis_labels& a, int32_t count) {
  if (a.kr1 < 0) {
    a.krw = a.kr2;
    a.index_w = 0;
    return;
  }
  const int64_t f = 1 + a.iadjust;
  const int64_t t = static_cast<int64_t>(count) + a.iadjust;
  // The longest index is the first or the last: with iadjust -3 and count 15 they are -2 and 12,
  // so m is 12 and index_w is 3 with the sign.
  uint64_t m = magnitude(f);
  if (t > 0 && static_cast<uint64_t>(t) > m) m = static_cast<uint64_t>(t);
  a.plus = f < 0;
  a.index_w = decimal_digits(m) + (a.plus ? 1 : 0);
  a.krw = a.kr1 + a.index_w + a.kr2;
}

void take_next_label_texts(ctx& c, axis_labels& a) {
  const reading::reader& rd = c.w.rd;
  if (a.kr1 > 0) {
    if (a.krm + a.kr1 > rd.lentxt) tably_error(c, 1, reading::msg::m_past_end);
    std::memcpy(a.prefix, rd.text.data() + a.krm, static_cast<std::size_t>(a.kr1));
    a.krm += a.kr1;
  }
  if (a.kr2 > 0) {
    if (a.krm + a.kr2 > rd.lentxt) tably_error(c, 1, reading::msg::m_past_end);
    std::memcpy(a.suffix, rd.text.data() + a.krm, static_cast<std::size_t>(a.kr2));
    a.krm += a.kr2;
  }
  // The lookahead needs two more characters, even after the last text.
  if (a.krm + 2 > rd.lentxt) tably_error(c, 1, reading::msg::m_past_end);
  if (rd.at(a.krm + 1) == '$' && rd.at(a.krm + 2) == 'O') a.krm = 0;  // texts used up
}

int32_t put_label(const axis_labels& a, int32_t k, char* out) {
  if (a.kr1 < 0) {
    std::memcpy(out, a.suffix, static_cast<std::size_t>(a.kr2));
    return a.kr2;
  }
  std::memcpy(out, a.prefix, static_cast<std::size_t>(a.kr1));
  char* p = out + a.kr1;
  const int64_t idx = static_cast<int64_t>(k) + a.iadjust;
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, magnitude(idx)).ptr;
  const int32_t nd = static_cast<int32_t>(end - digits);
  const char sign = idx < 0 ? '-' : (a.plus ? '+' : 0);
  const int32_t len = nd + (sign ? 1 : 0);
  // Right-justifies the index: with index_w 3, "+7" gets one blank.
  for (int32_t i = len; i < a.index_w; ++i) *p++ = ' ';
  if (sign) *p++ = sign;
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  p += nd;
  std::memcpy(p, a.suffix, static_cast<std::size_t>(a.kr2));
  return a.krw;
}

}  // namespace tably_d_m
