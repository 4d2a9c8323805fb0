#include "matrix/labels.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace tably_d_m {

namespace {

constexpr std::string_view confused = "Confused by text following $O";

int32_t digit_at(const ctx& c, int32_t p) {
  char ch = at(c, p);
  return (ch >= '0' && ch <= '9') ? ch - '0' : -1;
}

// A width position: a decimal digit within the text, or the report.
int32_t width_digit(ctx& c, int32_t p) {
  if (p > c.w.lentxt) tably_error(c, 1, confused);
  int32_t d = digit_at(c, p);
  if (d < 0) tably_error(c, 1, confused);
  return d;
}

int32_t decimal_digits(uint64_t v) {
  int32_t n = 1;
  while (v > 9) {
    v /= 10;
    ++n;
  }
  return n;
}

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Reads the spec of one axis.  On return c.w.ntext is the "O" of
// the "$O" that ends it; the caller steps back for the columns.
void read_axis(ctx& c, axis_labels& a) {
  int32_t p = c.w.ntext;
  if (p + 4 > c.w.lentxt || at(c, p + 1) != '$' || at(c, p + 2) != 'O') return;
  c.w.ntext = p + 2;
  if (c.w.ntext < c.w.lentxt) {
    char ch = at(c, c.w.ntext + 1);
    if (ch == '-' || (ch >= '0' && ch <= '9')) a.iadjust = static_cast<int64_t>(getint(c)) - 1;
  }
  const int32_t lpos = c.w.ntext + 1;  // the option letter
  if (lpos > c.w.lentxt) tably_error(c, 1, confused);
  const char letter = at(c, lpos);
  if (letter != '$') {
    if (letter != ' ' && letter != '<' && letter != '>' && letter != '|')
      tably_error(c, 1, confused);
    int32_t d = width_digit(c, lpos + 1);
    a.krm = lpos + 1;
    switch (letter) {
      case ' ':
        a.kr1 = -1;
        a.kr2 = d;
        break;
      case '<':
        a.kr1 = 0;
        a.kr2 = d;
        break;
      case '>':
        a.kr1 = d;
        a.kr2 = 0;
        break;
      default: {  // '|': prefix and suffix widths
        int32_t e = width_digit(c, lpos + 2);
        a.krm = lpos + 2;
        a.kr1 = d;
        a.kr2 = e;
        if (d + e > max_label_text) tably_error(c, 1, "Headings can have at most 9 characters");
      }
    }
  }
  // The spec ends at the first "$O" from its option letter on.
  std::string_view rest = c.text.substr(static_cast<std::size_t>(lpos - 1),
                                        static_cast<std::size_t>(c.w.lentxt - lpos + 1));
  std::size_t q = rest.find("$O");
  if (q == std::string_view::npos) tably_error(c, 1, "$O missing in matrix format");
  c.w.ntext = lpos + static_cast<int32_t>(q) + 1;
}

}  // namespace

void reset_labels(axis_labels& a, bool columns) {
  a = axis_labels{};
  std::memcpy(a.prefix, columns ? "Col " : "Row ", 4);
  std::memset(a.suffix, ' ', sizeof a.suffix);
}

void read_matrix_options(ctx& c, axis_labels& cols, axis_labels& rows) {
  reset_labels(cols, true);
  reset_labels(rows, false);
  const int32_t start = c.w.ntext;
  read_axis(c, cols);
  if (c.w.ntext != start) c.w.ntext -= 2;  // that "$O" opens the row spec
  read_axis(c, rows);
  cols.krm_first = cols.krm;
  rows.krm_first = rows.krm;
}

void layout_labels(axis_labels& a, int32_t count) {
  if (a.kr1 < 0) {
    a.krw = a.kr2;
    a.index_w = 0;
    return;
  }
  const int64_t f = 1 + a.iadjust;
  const int64_t t = static_cast<int64_t>(count) + a.iadjust;
  uint64_t m = magnitude(f);
  if (t > 0 && static_cast<uint64_t>(t) > m) m = static_cast<uint64_t>(t);
  a.plus = f < 0;
  a.index_w = decimal_digits(m) + (a.plus ? 1 : 0);
  a.krw = a.kr1 + a.index_w + a.kr2;
}

void take_label_texts(ctx& c, axis_labels& a) {
  if (a.krm == 0) return;
  constexpr std::string_view past_end = "Attempt to access text past the end.  Bad count on heading?";
  if (a.kr1 > 0) {
    if (a.krm + a.kr1 > c.w.lentxt) tably_error(c, 1, past_end);
    std::memcpy(a.prefix, c.text.data() + a.krm, static_cast<std::size_t>(a.kr1));
    a.krm += a.kr1;
  }
  if (a.kr2 > 0) {
    if (a.krm + a.kr2 > c.w.lentxt) tably_error(c, 1, past_end);
    std::memcpy(a.suffix, c.text.data() + a.krm, static_cast<std::size_t>(a.kr2));
    a.krm += a.kr2;
  }
  if (a.krm + 2 > c.w.lentxt) tably_error(c, 1, past_end);
  if (at(c, a.krm + 1) == '$' && at(c, a.krm + 2) == 'O') a.krm = 0;  // texts used up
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
  for (int32_t i = len; i < a.index_w; ++i) *p++ = ' ';
  if (sign) *p++ = sign;
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  p += nd;
  std::memcpy(p, a.suffix, static_cast<std::size_t>(a.kr2));
  return a.krw;
}

}  // namespace tably_d_m
