// The field rules: every numeric field of the library is written here.
//
// Each rule first builds the text of the value (sign, digits, point,
// exponent) in a scratch array on the stack, then places it right-justified
// in the field, or fills the field with asterisks when the text is longer
// than the width.  Decimal conversion is std::to_chars with a precision,
// which rounds correctly from the exact binary value, ties to even.
#include "numbers/fields.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tably_d_m {

namespace {

// Room for the longest text a rule ever builds before it is measured
// against the width: a sign, the 309 integer digits of the largest double,
// the point and up to max_field decimals.
constexpr int scratch_len = 1 + 309 + 1 + max_field + 16;

int clamp_width(int32_t w) { return w < 0 ? 0 : (w > max_field ? max_field : w); }

int stars(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// Right-justifies text[0..n) in w characters, or writes w asterisks.
// Fields are short: plain loops here, since a copy of unknown length may be
// inlined as a block move that is slow to start for 10 or 20 characters.
int place(char* out, int w, const char* text, int n) {
  if (n > w) return stars(out, w);
  char* p = out;
  for (char* b = out + (w - n); p < b;) *p++ = ' ';
  for (int i = 0; i < n; ++i) p[i] = text[i];
  return w;
}

int put_nonfinite(char* out, int w, double x) {
  if (std::isnan(x)) return place(out, w, "NaN", 3);
  if (x > 0) return w >= 8 ? place(out, w, "Infinity", 8) : place(out, w, "Inf", 3);
  return w >= 9 ? place(out, w, "-Infinity", 9) : place(out, w, "-Inf", 4);
}

// Integer digits of |x| rounded to the nearest integer (ties to even),
// padded with zeros to m digits, "-" in front when x carries a sign bit.
int put_real_integer(char* out, int w, int32_t m, double x) {
  if (m > w) return stars(out, w);  // at least m characters
  const bool neg = std::signbit(x);
  char digits[scratch_len];
  auto r = std::to_chars(digits, digits + scratch_len, std::fabs(x), std::chars_format::fixed, 0);
  int nd = static_cast<int>(r.ptr - digits);
  int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (r.ec != std::errc{} || len > w) return stars(out, w);
  char* p = out + (w - len);
  std::memset(out, ' ', static_cast<std::size_t>(w - len));
  if (neg) *p++ = '-';
  for (int i = nd; i < m; ++i) *p++ = '0';
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  return w;
}

int put_fixed(char* out, int w, int32_t d, double x) {
  if (d < 0) d = 0;
  if (d + 1 > w) return stars(out, w);  // the point and d decimals at the least
  const bool neg = std::signbit(x);
  // t[0] is kept for the sign; the digits start at t[1].
  char t[scratch_len];
  auto r = std::to_chars(t + 1, t + scratch_len - 1, std::fabs(x), std::chars_format::fixed, d);
  if (r.ec != std::errc{}) return stars(out, w);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  char* start = t + 1;
  if (neg) *--start = '-';
  int len = static_cast<int>(end - start);
  // An integer part of zero gives up its "0" when the field is too narrow.
  if (len > w && t[1] == '0' && t[2] == '.') {
    start = t + 2;
    if (neg) *--start = '-';
    len = static_cast<int>(end - start);
  }
  return place(out, w, start, len);
}

// Scientific and short-exponent fields: d + 1 significant digits, one
// nonzero digit before the point (a zero gives "0." and exponent 0).
int put_exp(char* out, int w, int32_t d, double x, bool short_exp) {
  if (d < 0) d = 0;
  if (d + 2 > w) return stars(out, w);  // a digit, the point and d decimals
  const bool neg = std::signbit(x);
  char m[max_field + 16];
  auto r = std::to_chars(m, m + sizeof m, std::fabs(x), std::chars_format::scientific, d);
  if (r.ec != std::errc{}) return stars(out, w);
  // r covers "D.DDDe+XX" (or "De+XX" when d is 0).
  const char* e = static_cast<const char*>(std::memchr(m, 'e', static_cast<std::size_t>(r.ptr - m)));
  if (e == nullptr) return stars(out, w);
  const char esign = e[1];
  int ev = 0;
  for (const char* q = e + 2; q < r.ptr; ++q) ev = 10 * ev + (*q - '0');

  char t[max_field + 24];
  char* p = t;
  if (neg) *p++ = '-';
  const int nm = static_cast<int>(e - m);
  std::memcpy(p, m, static_cast<std::size_t>(nm));
  p += nm;
  if (d == 0) *p++ = '.';
  if (short_exp) {
    if (ev > 9) return stars(out, w);
    *p++ = 'E';
    *p++ = esign;
    *p++ = static_cast<char>('0' + ev);
  } else if (ev <= 99) {
    *p++ = 'E';
    *p++ = esign;
    *p++ = static_cast<char>('0' + ev / 10);
    *p++ = static_cast<char>('0' + ev % 10);
  } else {
    *p++ = esign;
    *p++ = static_cast<char>('0' + ev / 100);
    *p++ = static_cast<char>('0' + ev / 10 % 10);
    *p++ = static_cast<char>('0' + ev % 10);
  }
  return place(out, w, t, static_cast<int>(p - t));
}

}  // namespace

int put_real(char* out, const field& f, double x) {
  const int w = clamp_width(f.w);
  if (!std::isfinite(x)) return put_nonfinite(out, w, x);
  switch (f.kind) {
    case fkind::integer:
      return put_real_integer(out, w, f.m, x);
    case fkind::fixed:
      return put_fixed(out, w, f.d, x);
    case fkind::sci:
      return put_exp(out, w, f.d, x, false);
    case fkind::shortexp:
      return put_exp(out, w, f.d, x, true);
  }
  return stars(out, w);
}

int put_int(char* out, const field& f, int64_t v) {
  const int w = clamp_width(f.w);
  const int32_t m = f.m < 0 ? 0 : f.m;
  if (m > w) return stars(out, w);
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  const bool neg = v < 0;
  uint64_t mag = neg ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // Digits backwards from the end of a scratch array, two at a time, in
  // 32-bit arithmetic as soon as the magnitude fits (every int32 does).
  static constexpr char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[24];
  char* const end = digits + sizeof digits;
  char* q = end;
  while (mag > 0xFFFFFFFFu) {
    const uint64_t r = mag % 100;
    mag /= 100;
    q -= 2;
    std::memcpy(q, pairs + 2 * r, 2);
  }
  uint32_t m32 = static_cast<uint32_t>(mag);
  while (m32 >= 100) {
    const uint32_t r = m32 % 100;
    m32 /= 100;
    q -= 2;
    std::memcpy(q, pairs + 2 * r, 2);
  }
  if (m32 >= 10) {
    q -= 2;
    std::memcpy(q, pairs + 2 * m32, 2);
  } else {
    *--q = static_cast<char>('0' + m32);
  }
  const int nd = static_cast<int>(end - q);
  const int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (len > w) return stars(out, w);
  // Short fields: plain loops (see place).
  char* p = out;
  for (char* b = out + (w - len); p < b;) *p++ = ' ';
  if (neg) *p++ = '-';
  for (int i = nd; i < m; ++i) *p++ = '0';
  while (q < end) *p++ = *q++;
  return w;
}

int put_min_int(char* out, int64_t v) {
  auto r = std::to_chars(out, out + 20, v);
  return static_cast<int>(r.ptr - out);
}

}  // namespace tably_d_m
