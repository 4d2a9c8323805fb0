// The field rules: every numeric field of the library is written here.
//
// A fixed, scientific or short-exponent field needs |x| rounded to a number
// of decimals or of significant digits, to nearest from the exact binary
// value, ties to even: what std::to_chars with a precision gives.  Over the
// magnitudes tables of numbers usually hold, that rounding is done here
// exactly in integer arithmetic (the 53-bit significand times a power of
// five, in 128 bits, shifted by the binary exponent), and the digits are
// written straight into the field from its right end.  Outside that range
// the text comes from std::to_chars and is placed afterwards.
//
// Every rule writes into a field that already holds blanks: a single field
// is blanked first, a run of fields (a matrix row, a vector line) once for
// the whole run.
#include "numbers/fields.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tably_d_m {

namespace {

__extension__ typedef unsigned __int128 u128;

// Room for the longest text std::to_chars builds before it is measured
// against the width: a sign, the 309 integer digits of the largest double,
// the point and up to max_field decimals.
constexpr int scratch_len = 1 + 309 + 1 + max_field + 16;

int clamp_width(int32_t w) { return w < 0 ? 0 : (w > max_field ? max_field : w); }

int stars(char* out, int w) {
  std::memset(out, '*', static_cast<std::size_t>(w));
  return w;
}

// Copies text[0..n) to the right end of the blank field out[0..w), or
// writes w asterisks.  Fields are short: a plain loop, since a copy of
// unknown length may be inlined as a block move that is slow to start for
// 10 or 20 characters.
int place(char* out, int w, const char* text, int n) {
  if (n > w) return stars(out, w);
  char* p = out + (w - n);
  for (int i = 0; i < n; ++i) p[i] = text[i];
  return w;
}

int put_nonfinite(char* out, int w, double x) {
  if (std::isnan(x)) return place(out, w, "NaN", 3);
  if (x > 0) return w >= 8 ? place(out, w, "Infinity", 8) : place(out, w, "Inf", 3);
  return w >= 9 ? place(out, w, "-Infinity", 9) : place(out, w, "-Inf", 4);
}

// ---------------------------------------------------------------- digits

constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Powers of `base` as far as 64 bits hold them.
template <std::size_t N>
constexpr std::array<uint64_t, N> powers(uint64_t base) {
  std::array<uint64_t, N> t{};
  uint64_t p = 1;
  for (auto& x : t) {
    x = p;
    p *= base;  // wraps after the last entry, which is never used
  }
  return t;
}

static_assert([] {  // the table of fields.hpp
  const auto t = powers<20>(10);
  for (std::size_t k = 0; k < t.size(); ++k)
    if (t[k] != pow10_u64[k]) return false;
  return true;
}());

void put_pair(char*& p, uint32_t r) {
  p -= 2;
  std::memcpy(p, pairs + 2 * r, 2);
}

// The eight decimal digits of x < 10^8, most significant first, as the
// bytes of a word in memory order: both halves of four digits, then the
// pairs of each half, then the digits of each pair, divided at once in the
// lanes of the word (y * 10486 >> 20 is y / 100 below 10^4, y * 103 >> 10
// is y / 10 below 100).
uint64_t eight_digits(uint32_t x) {
  uint64_t v = (x / 10000) | (uint64_t{x % 10000} << 32);
  const uint64_t h = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
  v = h | ((v - h * 100) << 16);
  const uint64_t t = ((v * 103) >> 10) & 0x000F000F000F000FULL;
  v = t | ((v - t * 10) << 8);
  return v + 0x3030303030303030ULL;
}

// Writes the last k digits of n (k >= 1, n < 10^k: zeros in front as
// needed) so that they end just before `end`; returns where they start.
// Characters from `limit` on may be written, and those in front of the
// digits that get written are blanks.  Eight digits are stored at once
// where there is room for them.
[[gnu::always_inline]] inline char* put_digits_back(char* end, uint64_t n, int k,
                                                    const char* limit) {
  char* p = end;
  if constexpr (std::endian::native == std::endian::little) {
    for (; k > 8; k -= 8, p -= 8) {
      const uint64_t q = n / 100000000;
      const uint64_t d8 = eight_digits(static_cast<uint32_t>(n - q * 100000000));
      std::memcpy(p - 8, &d8, 8);
      n = q;
    }
    if (p - 8 >= limit) {
      const uint64_t keep = ~uint64_t{0} << (8 * (8 - k));  // the last k of the eight
      const uint64_t d8 =
          (eight_digits(static_cast<uint32_t>(n)) & keep) | (0x2020202020202020ULL & ~keep);
      std::memcpy(p - 8, &d8, 8);
      return p - k;
    }
  }
  char* const start = p - k;
  while (p - start >= 2) {
    put_pair(p, static_cast<uint32_t>(n % 100));
    n /= 100;
  }
  if (p > start) *--p = static_cast<char>('0' + n % 10);
  return start;
}

// ------------------------------------------------------ exact rounding

constexpr int max_pow5 = 27;  // 5^27 is the largest power of five below 2^63

constexpr auto pow5_u64 = powers<max_pow5 + 1>(5);

// q + 1 when the part r of a unit `unit` cut off below q is more than half,
// or exactly half and q is odd: rounding to nearest, ties to even.
template <class U>
uint64_t round_even(uint64_t q, U r, U unit) {
  const U twice = r + r;  // r < unit, and unit never uses the top bit
  return q + ((twice > unit || (twice == unit && (q & 1))) ? 1 : 0);
}

// n = |a| * 10^s rounded to the nearest integer, ties to even, for a finite
// a, computed exactly: a = m * 2^e, so a * 10^s = m * 5^s * 2^(e + s).
// False when |s| > 27, or when the result or a step of it does not fit
// (the caller then converts with std::to_chars).  Every case; the common
// one is scaled_round below.
[[gnu::noinline]] bool scaled_round_any(double a, int s, uint64_t& n) {
  const auto bits = std::bit_cast<uint64_t>(a);
  const auto be = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  if (be == 0 && m == 0) {
    n = 0;
    return true;
  }
  int e = be == 0 ? -1074 : be - 1075;
  if (be != 0) m |= uint64_t{1} << 52;
  if (s > max_pow5 || s < -max_pow5) return false;

  if (s >= 0) {
    const u128 p = u128{m} * pow5_u64[s];  // below 2^116
    const int t = e + s;
    if (t >= 0) {
      if (t >= 64 || (p >> (64 - t)) != 0) return false;
      n = static_cast<uint64_t>(p << t);
      return true;
    }
    const int f = -t;
    if (f >= 118) {  // p / 2^f is below 1/4
      n = 0;
      return true;
    }
    const u128 q = p >> f;
    if ((q >> 64) != 0) return false;
    const u128 unit = u128{1} << f;
    n = round_even(static_cast<uint64_t>(q), p & (unit - 1), unit);
    return n >= q;  // 2^64 - 1 rounded up does not fit
  }

  // a / 10^k = m * 2^(e - k) / 5^k.  5^k is odd, so with a whole numerator
  // there are no ties.
  const int k = -s;
  const uint64_t p5 = pow5_u64[k];
  const int t = e - k;
  if (t >= 0) {
    if (t > 74) return false;  // the numerator must stay below 2^127
    const u128 num = u128{m} << t;
    const u128 q = num / p5;
    if ((q >> 64) != 0) return false;
    n = round_even(static_cast<uint64_t>(q), num - q * p5, u128{p5});
    return n >= q;
  }
  // m / (5^k * 2^f): a divisor of 2^54 or more is above 2m, so the value is
  // below 1/2.
  const int f = -t;
  if (f >= 54 || (p5 >> (54 - f)) != 0) {
    n = 0;
    return true;
  }
  const uint64_t div = p5 << f;
  const uint64_t q = m / div;
  n = round_even(q, m - q * div, div);
  return true;
}

// The same for a normal a, s >= 0 and 0 < f < 64 bits cut off, where the
// part cut off fits 64 bits: fixed fields of magnitudes from about 10^-3 to
// 10^15, and the significant digits of such magnitudes.
inline bool scaled_round(double a, int s, uint64_t& n) {
  const auto bits = std::bit_cast<uint64_t>(a);
  const auto be = static_cast<int>((bits >> 52) & 0x7FF);
  const int f = 1075 - be - s;
  if (be == 0 || s < 0 || s > max_pow5 || f <= 0 || f >= 64) return scaled_round_any(a, s, n);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const u128 p = u128{m} * pow5_u64[s];
  const auto lo = static_cast<uint64_t>(p), hi = static_cast<uint64_t>(p >> 64);
  if ((hi >> f) != 0) return false;
  const uint64_t q = (hi << (64 - f)) | (lo >> f);
  n = round_even(q, lo & ((uint64_t{1} << f) - 1), uint64_t{1} << f);
  return n >= q;
}

// floor(b log10 2), with 78913 / 2^18 for log10 2: close enough for every
// binary exponent of a normal double, as the check below shows.
constexpr int floor_log10_pow2(int b) { return (b * 78913) >> 18; }

constexpr bool floor_log10_pow2_exact() {
  __extension__ typedef __int128 i128;
  constexpr int64_t log10_2_e19 = 3010299956639811952;  // log10 2 * 10^19, truncated
  constexpr i128 ten19 = 10000000000000000000ULL;
  for (int b = -1022; b <= 1023; ++b) {
    const i128 p = i128{b} * log10_2_e19;
    const i128 fl = p >= 0 ? p / ten19 : -((-p + ten19 - 1) / ten19);
    if (fl != floor_log10_pow2(b)) return false;
  }
  return true;
}
static_assert(floor_log10_pow2_exact());

// |a| rounded to d + 1 significant digits: n with d + 1 digits and the
// decimal exponent e10 of its first digit (a zero gives n = 0, e10 = 0).
// For d up to 17, so that n and the first try below stay within 64 bits.
bool scaled_round_sig(double a, int d, uint64_t& n, int& e10) {
  if (d > 17) return false;
  const auto bits = std::bit_cast<uint64_t>(a);
  const auto be = static_cast<int>((bits >> 52) & 0x7FF);
  if (be == 0) {  // zeros here, subnormals to std::to_chars
    if ((bits & ((uint64_t{1} << 52) - 1)) != 0) return false;
    n = 0;
    e10 = 0;
    return true;
  }
  // 2^b <= a < 2^(b + 1), so 10^e <= a < 10^(e + 2) for e = floor(b log10 2).
  const int b = be - 1023;
  int e = floor_log10_pow2(b);
  if (!scaled_round(a, d - e, n)) return false;
  if (n >= pow10_u64[d + 1]) {
    // The first digit lies one decade up, or rounding carried into it; both
    // round the same at the next decade.
    ++e;
    if (!scaled_round(a, d - e, n)) return false;
    if (n == pow10_u64[d + 1]) {
      n = pow10_u64[d];
      ++e;
    }
  }
  e10 = e;
  return true;
}

// Bytes [0, j) of a word, j from 0 to 8: in memory order (little-endian)
// the first j characters of the eight it is stored as.
uint64_t low_bytes(int j) { return j >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * j)) - 1; }

// Writes the rounded digits n of a number as `ni` integer digits, the point
// and `point` decimals, so that they end just before `end` (zeros in front
// as needed; ni = 0 leaves out the "0" of a zero integer part); returns
// where the text starts.  Characters from `limit` on may be written, and
// those in front of the text that get written are blanks.  Eight decimals
// at a time are stored whole; the last word holds the remaining decimals,
// the point and up to 7 - point integer digits, moved one place from where
// the digits of n put them; the integer digits left over follow it.
char* put_point_digits_back(char* end, uint64_t n, int ni, int point, const char* limit) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; point >= 8 && end - 8 >= limit; point -= 8, end -= 8) {
      const uint64_t q = n / 100000000;
      const uint64_t d8 = eight_digits(static_cast<uint32_t>(n - q * 100000000));
      std::memcpy(end - 8, &d8, 8);
      n = q;
    }
    if (point < 8 && end - 8 >= limit) {
      const uint64_t lo = n % 10000000, hi = n / 10000000;
      const int dot = 7 - point;  // the byte of the point
      const int in_word = ni < dot ? ni : dot;
      const uint64_t d8 = eight_digits(static_cast<uint32_t>(lo));
      const uint64_t word =
          (d8 & ~low_bytes(dot + 1)) | ((d8 >> 8) & low_bytes(dot) & ~low_bytes(dot - in_word)) |
          (uint64_t{'.'} << (8 * dot)) | (0x2020202020202020ULL & low_bytes(dot - in_word));
      std::memcpy(end - 8, &word, 8);
      if (ni == in_word) return end - 8 + (dot - in_word);
      return put_digits_back(end - 8, hi, ni - in_word, limit);
    }
  }
  char* p = end;
  for (int i = 0; i < point; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
  *--p = '.';
  for (int i = 0; i < ni; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
  return p;
}

// The sign before a text that starts at `start`; the blanks before it are
// there already.
int finish_field(int w, char* start, bool neg) {
  if (neg) start[-1] = '-';
  return w;
}

// ---------------------------------------------------------------- rules

// Integer digits of |x| rounded to the nearest integer (ties to even),
// padded with zeros to m digits, "-" in front when x carries a sign bit.
int put_real_integer(char* out, int w, int32_t m, double x) {
  if (m > w) return stars(out, w);  // at least m characters
  const bool neg = std::signbit(x);
  uint64_t n = 0;
  if (scaled_round(std::fabs(x), 0, n)) {
    const int nd = digit_count(n);
    const int len = (neg ? 1 : 0) + (nd > m ? nd : m);
    if (len > w) return stars(out, w);
    return finish_field(w, put_digits_back(out + w, n, nd > m ? nd : m, out), neg);
  }
  char digits[scratch_len];
  auto r = std::to_chars(digits, digits + scratch_len, std::fabs(x), std::chars_format::fixed, 0);
  int nd = static_cast<int>(r.ptr - digits);
  int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (r.ec != std::errc{} || len > w) return stars(out, w);
  char* p = out + (w - len);
  if (neg) *p++ = '-';
  for (int i = nd; i < m; ++i) *p++ = '0';
  std::memcpy(p, digits, static_cast<std::size_t>(nd));
  return w;
}

int put_fixed(char* out, int w, int32_t d, double x) {
  if (d < 0) d = 0;
  if (d + 1 > w) return stars(out, w);  // the point and d decimals at the least
  const bool neg = std::signbit(x);
  uint64_t n = 0;
  if (scaled_round(std::fabs(x), d, n)) {
    const int nd = digit_count(n);
    const int ni = nd > d ? nd - d : 1;  // integer digits, "0" for none
    int len = (neg ? 1 : 0) + ni + 1 + d;
    // An integer part of zero gives up its "0" when the field is too narrow.
    const bool drop0 = len > w && (nd <= d || n == 0);
    if (drop0) --len;
    if (len > w) return stars(out, w);
    return finish_field(w, put_point_digits_back(out + w, n, drop0 ? 0 : ni, d, out), neg);
  }
  // t[0] is kept for the sign; the digits start at t[1].
  char t[scratch_len];
  auto r = std::to_chars(t + 1, t + scratch_len - 1, std::fabs(x), std::chars_format::fixed, d);
  if (r.ec != std::errc{}) return stars(out, w);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  char* start = t + 1;
  if (neg) *--start = '-';
  int len = static_cast<int>(end - start);
  if (len > w && t[1] == '0' && t[2] == '.') {
    start = t + 2;
    if (neg) *--start = '-';
    len = static_cast<int>(end - start);
  }
  return place(out, w, start, len);
}

// The exponent part of a scientific or short-exponent field, written
// backwards so that it ends at `end`; nullptr when the short form cannot
// hold it.
char* put_exponent_back(char* end, int ev, char esign, bool short_exp) {
  char* p = end;
  if (short_exp) {
    if (ev > 9) return nullptr;
    *--p = static_cast<char>('0' + ev);
    *--p = esign;
    *--p = 'E';
    return p;
  }
  if (ev <= 99) {
    put_pair(p, static_cast<uint32_t>(ev));
    *--p = esign;
    *--p = 'E';
    return p;
  }
  *--p = static_cast<char>('0' + ev % 10);
  *--p = static_cast<char>('0' + ev / 10 % 10);
  *--p = static_cast<char>('0' + ev / 100);
  *--p = esign;
  return p;
}

// Scientific and short-exponent fields: d + 1 significant digits, one
// nonzero digit before the point (a zero gives "0." and exponent 0).
int put_exp(char* out, int w, int32_t d, double x, bool short_exp) {
  if (d < 0) d = 0;
  if (d + 2 > w) return stars(out, w);  // a digit, the point and d decimals
  const bool neg = std::signbit(x);
  uint64_t n = 0;
  int e10 = 0;
  if (scaled_round_sig(std::fabs(x), d, n, e10)) {
    const int ev = e10 < 0 ? -e10 : e10;
    if (short_exp && ev > 9) return stars(out, w);
    // "E+d" or, in the scientific field, "E+dd" or "+ddd".
    const int len = (neg ? 1 : 0) + d + 2 + (short_exp ? 3 : 4);
    if (len > w) return stars(out, w);
    char* mant_end = put_exponent_back(out + w, ev, e10 < 0 ? '-' : '+', short_exp);
    return finish_field(w, put_point_digits_back(mant_end, n, 1, d, out), neg);
  }
  char m[max_field + 16];
  auto r = std::to_chars(m, m + sizeof m, std::fabs(x), std::chars_format::scientific, d);
  if (r.ec != std::errc{}) return stars(out, w);
  // r covers "D.DDDe+XX" (or "De+XX" when d is 0).
  const char* e =
      static_cast<const char*>(std::memchr(m, 'e', static_cast<std::size_t>(r.ptr - m)));
  if (e == nullptr) return stars(out, w);
  const char esign = e[1];
  int ev = 0;
  for (const char* q = e + 2; q < r.ptr; ++q) ev = 10 * ev + (*q - '0');
  if (short_exp && ev > 9) return stars(out, w);

  char t[max_field + 24];
  char* p = t;
  if (neg) *p++ = '-';
  const int nm = static_cast<int>(e - m);
  std::memcpy(p, m, static_cast<std::size_t>(nm));
  p += nm;
  if (d == 0) *p++ = '.';
  char ex[8];
  char* xs = put_exponent_back(ex + sizeof ex, ev, esign, short_exp);
  while (xs < ex + sizeof ex) *p++ = *xs++;
  return place(out, w, t, static_cast<int>(p - t));
}

// x in the field f of width w (clamped), on blanks.
int real_on_blank(char* out, int w, const field& f, double x) {
  if (!std::isfinite(x)) return put_nonfinite(out, w, x);
  switch (f.kind) {
    case fkind::integer: return put_real_integer(out, w, f.m, x);
    case fkind::fixed: return put_fixed(out, w, f.d, x);
    case fkind::sci: return put_exp(out, w, f.d, x, false);
    case fkind::shortexp: return put_exp(out, w, f.d, x, true);
  }
  return stars(out, w);
}

// v in an integer field of width w (clamped) with at least m digits, on
// blanks.
[[gnu::always_inline]] inline int int_on_blank(char* out, int w, int32_t m, bool neg,
                                               uint64_t mag) {
  if (m > w) [[unlikely]]
    return stars(out, w);
  const int nd = digit_count(mag);
  const int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (len > w) [[unlikely]]
    return stars(out, w);
  return finish_field(w, put_digits_back(out + w, mag, nd > m ? nd : m, out), neg);
}
// The same for a value of a signed type, whose magnitude is taken in
// unsigned arithmetic, so that the most negative value has one too.  Written
// out rather than passed on to the form above: g++ then keeps the loop of a
// run of int32_t values two instructions a value shorter.
[[gnu::always_inline]] inline int int_on_blank(char* out, int w, int32_t m, int64_t v) {
  if (m > w) return stars(out, w);
  const bool neg = v < 0;
  const uint64_t mag = neg ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int nd = digit_count(mag);
  const int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (len > w) return stars(out, w);
  return finish_field(w, put_digits_back(out + w, mag, nd > m ? nd : m, out), neg);
}

// Blanks n characters.  A field is short: overlapping stores of 8 (or 4)
// blanks, since a fill of unknown length is inlined as a block store that
// is slow to start; longer runs are filled whole.
void blank(char* out, std::size_t n) {
  constexpr uint64_t b8 = 0x2020202020202020ULL;
  constexpr uint32_t b4 = 0x20202020U;
  if (n > 32) {
    std::memset(out, ' ', n);
  } else if (n >= 8) {
    std::memcpy(out, &b8, 8);
    std::memcpy(out + n - 8, &b8, 8);
    if (n > 16) {
      std::memcpy(out + 8, &b8, 8);
      std::memcpy(out + n - 16, &b8, 8);
    }
  } else if (n >= 4) {
    std::memcpy(out, &b4, 4);
    std::memcpy(out + n - 4, &b4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = ' ';
  }
}

}  // namespace

int put_real(char* out, const field& f, double x) {
  const int w = clamp_width(f.w);
  blank(out, static_cast<std::size_t>(w));
  return real_on_blank(out, w, f, x);
}

int put_int(char* out, const field& f, int_value v) {
  const int w = clamp_width(f.w);
  blank(out, static_cast<std::size_t>(w));
  return int_on_blank(out, w, f.m < 0 ? 0 : f.m, v.neg, v.mag);
}

int put_int(char* out, const field& f, int64_t v) {
  const int w = clamp_width(f.w);
  blank(out, static_cast<std::size_t>(w));
  return int_on_blank(out, w, f.m < 0 ? 0 : f.m, v);
}

template <class T>
int put_real_run(char* out, const field& f, int32_t lead, const T* v, std::ptrdiff_t stride,
                 int32_t count, bool magnitudes) {
  const int w = clamp_width(f.w);
  const int pitch = lead + w;
  if (count <= 0) return 0;
  blank(out, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(count));
  for (int32_t j = 0; j < count; ++j, v += stride, out += pitch) {
    const double x = *v;
    real_on_blank(out + lead, w, f, magnitudes ? std::fabs(x) : x);
  }
  return pitch * count;
}

template <class T>
int put_int_run(char* out, const field& f, int32_t lead, const T* v, std::ptrdiff_t stride,
                int32_t count) {
  const int w = clamp_width(f.w);
  const int pitch = lead + w;
  const int32_t m = f.m < 0 ? 0 : f.m;
  if (count <= 0) return 0;
  blank(out, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(count));
  for (int32_t j = 0; j < count; ++j, v += stride, out += pitch) {
    if constexpr (std::is_signed_v<T>)
      int_on_blank(out + lead, w, m, static_cast<int64_t>(*v));
    else
      int_on_blank(out + lead, w, m, false, static_cast<uint64_t>(*v));
  }
  return pitch * count;
}

template <class T>
int put_complex_run(char* out, const field& fr, const field& fi, const std::complex<T>* v,
                    std::ptrdiff_t stride, int32_t count, bool magnitudes_re, bool magnitudes_im) {
  const int wr = clamp_width(fr.w), wi = clamp_width(fi.w);
  const int pitch = wr + wi + 4;
  if (count <= 0) return 0;
  blank(out, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(count));
  for (int32_t j = 0; j < count; ++j, v += stride, out += pitch) {
    const double re = v->real(), im = v->imag();
    out[1] = '(';
    real_on_blank(out + 2, wr, fr, magnitudes_re ? std::fabs(re) : re);
    out[2 + wr] = ',';
    real_on_blank(out + 3 + wr, wi, fi, magnitudes_im ? std::fabs(im) : im);
    out[3 + wr + wi] = ')';
  }
  return pitch * count;
}

int put_min_int(char* out, int_value v) {
  char* p = out;
  if (v.neg) *p++ = '-';
  return static_cast<int>(std::to_chars(p, p + 20, v.mag).ptr - out);
}

int put_min_int(char* out, int64_t v) { return put_min_int(out, int_value_of(v)); }

// The element types of the engine's arrays.
template int put_real_run(char*, const field&, int32_t, const float*, std::ptrdiff_t, int32_t,
                          bool);
template int put_real_run(char*, const field&, int32_t, const double*, std::ptrdiff_t, int32_t,
                          bool);
template int put_complex_run(char*, const field&, const field&, const std::complex<float>*,
                             std::ptrdiff_t, int32_t, bool, bool);
template int put_complex_run(char*, const field&, const field&, const std::complex<double>*,
                             std::ptrdiff_t, int32_t, bool, bool);
#define TABLY_PUT_INT_RUN(T) \
  template int put_int_run(char*, const field&, int32_t, const T*, std::ptrdiff_t, int32_t);
TABLY_PUT_INT_RUN(int8_t)
TABLY_PUT_INT_RUN(uint8_t)
TABLY_PUT_INT_RUN(int16_t)
TABLY_PUT_INT_RUN(uint16_t)
TABLY_PUT_INT_RUN(int32_t)
TABLY_PUT_INT_RUN(uint32_t)
TABLY_PUT_INT_RUN(int64_t)
TABLY_PUT_INT_RUN(uint64_t)
#undef TABLY_PUT_INT_RUN

}  // namespace tably_d_m
