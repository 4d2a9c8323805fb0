// The field rules written with std::to_chars alone, as a reference for the
// library's own conversion, and the values the two are compared on.  Used by
// tests/test_fields_fast.cpp (a sample) and bench/diff_full.cpp (the full
// run over 10^9 values).
#pragma once

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "numbers/fields.hpp"

namespace fields_reference {

using tably_d_m::field;
using tably_d_m::fkind;
using tably_d_m::max_field;

constexpr int scratch_len = 1 + 309 + 1 + max_field + 16;

inline int clamp_width(int32_t w) { return w < 0 ? 0 : (w > max_field ? max_field : w); }

inline std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

inline std::string place(int w, const char* text, int n) {
  if (n > w) return stars(w);
  return std::string(static_cast<std::size_t>(w - n), ' ') +
         std::string(text, static_cast<std::size_t>(n));
}

inline std::string nonfinite(int w, double x) {
  if (std::isnan(x)) return place(w, "NaN", 3);
  if (x > 0) return w >= 8 ? place(w, "Infinity", 8) : place(w, "Inf", 3);
  return w >= 9 ? place(w, "-Infinity", 9) : place(w, "-Inf", 4);
}

inline std::string integer_of_real(int w, int32_t m, double x) {
  if (m > w) return stars(w);
  const bool neg = std::signbit(x);
  char digits[scratch_len];
  auto r = std::to_chars(digits, digits + scratch_len, std::fabs(x), std::chars_format::fixed, 0);
  const int nd = static_cast<int>(r.ptr - digits);
  const int len = (neg ? 1 : 0) + (nd > m ? nd : m);
  if (r.ec != std::errc{} || len > w) return stars(w);
  std::string t = neg ? "-" : "";
  t.append(static_cast<std::size_t>(nd < m ? m - nd : 0), '0');
  t.append(digits, static_cast<std::size_t>(nd));
  return place(w, t.data(), static_cast<int>(t.size()));
}

inline std::string fixed(int w, int32_t d, double x) {
  if (d < 0) d = 0;
  if (d + 1 > w) return stars(w);
  const bool neg = std::signbit(x);
  char t[scratch_len];
  auto r = std::to_chars(t + 1, t + scratch_len - 1, std::fabs(x), std::chars_format::fixed, d);
  if (r.ec != std::errc{}) return stars(w);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  char* start = t + 1;
  if (neg) *--start = '-';
  int len = static_cast<int>(end - start);
  if (len > w && t[1] == '0' && t[2] == '.') {  // the "0" of a zero integer part goes
    start = t + 2;
    if (neg) *--start = '-';
    len = static_cast<int>(end - start);
  }
  return place(w, start, len);
}

inline std::string exponential(int w, int32_t d, double x, bool short_exp) {
  if (d < 0) d = 0;
  if (d + 2 > w) return stars(w);
  const bool neg = std::signbit(x);
  char m[max_field + 16];
  auto r = std::to_chars(m, m + sizeof m, std::fabs(x), std::chars_format::scientific, d);
  if (r.ec != std::errc{}) return stars(w);
  const char* e =
      static_cast<const char*>(std::memchr(m, 'e', static_cast<std::size_t>(r.ptr - m)));
  if (e == nullptr) return stars(w);
  const char esign = e[1];
  int ev = 0;
  for (const char* q = e + 2; q < r.ptr; ++q) ev = 10 * ev + (*q - '0');
  std::string t = neg ? "-" : "";
  t.append(m, static_cast<std::size_t>(e - m));
  if (d == 0) t += '.';
  if (short_exp) {
    if (ev > 9) return stars(w);
    t += 'E';
    t += esign;
    t += static_cast<char>('0' + ev);
  } else if (ev <= 99) {
    t += 'E';
    t += esign;
    t += static_cast<char>('0' + ev / 10);
    t += static_cast<char>('0' + ev % 10);
  } else {
    t += esign;
    t += std::to_string(ev);
  }
  return place(w, t.data(), static_cast<int>(t.size()));
}

// What put_real must write for x in the field f.
inline std::string real(const field& f, double x) {
  const int w = clamp_width(f.w);
  if (!std::isfinite(x)) return nonfinite(w, x);
  switch (f.kind) {
    case fkind::integer: return integer_of_real(w, f.m, x);
    case fkind::fixed: return fixed(w, f.d, x);
    case fkind::sci: return exponential(w, f.d, x, false);
    case fkind::shortexp: return exponential(w, f.d, x, true);
  }
  return stars(w);
}

// What put_int must write for v in the field f.
inline std::string integer(const field& f, int64_t v) {
  const int w = clamp_width(f.w);
  const int32_t m = f.m < 0 ? 0 : f.m;
  if (m > w) return stars(w);
  char digits[24];
  auto r = std::to_chars(digits, digits + sizeof digits, v);
  const bool neg = v < 0;
  const char* p = digits + (neg ? 1 : 0);
  const int nd = static_cast<int>(r.ptr - p);
  std::string t = neg ? "-" : "";
  t.append(static_cast<std::size_t>(nd < m ? m - nd : 0), '0');
  t.append(p, static_cast<std::size_t>(nd));
  return place(w, t.data(), static_cast<int>(t.size()));
}

inline std::string ours(const field& f, double x) {
  char out[max_field + 1];
  return std::string(out, static_cast<std::size_t>(tably_d_m::put_real(out, f, x)));
}

inline std::string ours_int(const field& f, int64_t v) {
  char out[max_field + 1];
  return std::string(out, static_cast<std::size_t>(tably_d_m::put_int(out, f, v)));
}

// ------------------------------------------------------------ the values

inline uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }

inline double with_exponent(uint64_t mant, int be, bool neg) {
  return from_bits((neg ? 1ULL << 63 : 0) | (uint64_t(be) << 52) | (mant & ((1ULL << 52) - 1)));
}

// An odd number of `bits` bits (1 to 53).
inline uint64_t odd_of(uint64_t h, int bits) {
  const uint64_t top = 1ULL << (bits - 1);
  return ((h & (top - 1)) | top) | 1;
}

// floor(log10 a) from the scientific text of a, for a > 0.
inline int decade_of(double a) {
  char b[40];
  auto r = std::to_chars(b, b + sizeof b, a, std::chars_format::scientific, 17);
  const char* e =
      static_cast<const char*>(std::memchr(b, 'e', static_cast<std::size_t>(r.ptr - b)));
  int v = 0;
  std::from_chars(e + 2, r.ptr, v);
  return e[1] == '-' ? -v : v;
}

// One value to compare on, with the decimals of a fixed field and of a
// scientific field that matter most for it (for a tie: the count at which
// it is a tie).
struct diff_case {
  double x;
  int dfix;  // decimals of the fixed field, 0 to 28
  int dsig;  // decimals of the scientific field, 0 to 18
};

// Case i of the sequence: a deterministic mixture of
//  - bit patterns with the exponent where tables of numbers live (2^-60 to
//    2^70), and bit patterns over the whole range;
//  - exact decimal ties for the fixed and the scientific field (a dyadic
//    o * 2^-(q + 1) with o odd is a tie at q decimals; o * 5^k * 2^(k - 1)
//    is one at k digits before the point) and their neighbours;
//  - powers of ten and their neighbours up to 4 units in the last place;
//  - quotients j / 10^t (the values a program writes as decimals), whose
//    stored values lie next to ties;
//  - values just below a carry into the next decade (9.995 and the like);
//  - whole numbers and halves up to 2^64.
// The digit counts run through every count the field rules use, and one
// beyond what the exact conversion takes (28 and 18).
inline diff_case diff_case_at(uint64_t i) {
  const uint64_t h = mix(i), g = mix(h);
  diff_case c{0.0, static_cast<int>(i % 29), static_cast<int>((i / 29) % 19)};
  const bool neg = (g >> 63) != 0;
  switch (i % 16) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: c.x = with_exponent(h, 1023 - 60 + static_cast<int>(g % 131), neg); break;
    case 6: {
      c.x = from_bits(h);
      if (!std::isfinite(c.x)) c.x = from_bits(h & ~(1ULL << 62));
      break;
    }
    case 7:
    case 8: {  // a fixed tie at dfix decimals
      const int bits = 1 + static_cast<int>(g % 53);
      c.x = std::ldexp(static_cast<double>(odd_of(h, bits)), -(c.dfix + 1));
      if (neg) c.x = -c.x;
      break;
    }
    case 9: {  // a scientific tie: after or before the point
      if (g & 2) {
        const int bits = 1 + static_cast<int>(g % 53);
        const int p = 1 + static_cast<int>((g >> 8) % 40);
        const double a = std::ldexp(static_cast<double>(odd_of(h, bits)), -p);
        c.x = a;
        c.dsig = p - 1 + decade_of(a);
      } else {
        const int k = 1 + static_cast<int>((g >> 8) % 22);  // 5^22 < 2^52
        double p5 = 1;
        for (int j = 0; j < k; ++j) p5 *= 5;
        const int room = 53 - static_cast<int>(std::log2(p5)) - 1;
        const double o = static_cast<double>(odd_of(h, 1 + static_cast<int>(h % room)));
        c.x = std::ldexp(o * p5, k - 1);
        c.dsig = decade_of(c.x) - k;
      }
      if (c.dsig < 0 || c.dsig > 18) c.dsig = static_cast<int>((i / 29) % 19);
      if (neg) c.x = -c.x;
      break;
    }
    case 10: {  // next to a fixed tie
      const int bits = 1 + static_cast<int>(g % 53);
      const double t = std::ldexp(static_cast<double>(odd_of(h, bits)), -(c.dfix + 1));
      c.x = (g & 4) ? std::nextafter(t, 0.0) : std::nextafter(t, 1e300);
      break;
    }
    case 11: {  // powers of ten and their neighbours
      const int j = -40 + static_cast<int>(g % 90);
      double p = 0;
      const std::string s = "1e" + std::to_string(j);
      std::from_chars(s.data(), s.data() + s.size(), p);
      const int steps = static_cast<int>((g >> 16) % 9) - 4;
      c.x = from_bits(std::bit_cast<uint64_t>(p) +
                      static_cast<uint64_t>(static_cast<int64_t>(steps)));
      c.dsig = static_cast<int>((g >> 24) % 19);
      break;
    }
    case 12:
    case 13: {  // decimals as a program writes them
      const int digits = 1 + static_cast<int>(g % 17);
      uint64_t span = 1;
      for (int k = 0; k < digits; ++k) span *= 10;
      const uint64_t j = h % span;
      const int t = static_cast<int>((g >> 8) % 23);
      double p10 = 1;
      for (int k = 0; k < t; ++k) p10 *= 10;
      c.x = static_cast<double>(j) / p10;  // 10^t is exact up to 10^22
      if (neg) c.x = -c.x;
      break;
    }
    case 14: {  // just below a carry: 99.95 at one decimal, 9.9995 at three
      const int d = static_cast<int>(g % 18);
      const int e = -12 + static_cast<int>((g >> 8) % 30);
      const std::string nines(static_cast<std::size_t>(d + 1), '9');
      const std::string s = "9." + nines + "5e" + std::to_string(e);
      double v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      const int steps = static_cast<int>((g >> 16) % 5) - 2;
      c.x = from_bits(std::bit_cast<uint64_t>(v) +
                      static_cast<uint64_t>(static_cast<int64_t>(steps)));
      c.dsig = d + 1;
      c.dfix = d + 1 - e < 0 ? 0 : (d + 1 - e > 28 ? 28 : d + 1 - e);
      break;
    }
    default: {  // whole numbers and halves
      const int shift = static_cast<int>(g % 64);
      const double v = static_cast<double>(h >> shift);
      c.x = (g & 8) ? v + 0.5 : v;
      if (neg) c.x = -c.x;
      break;
    }
  }
  return c;
}

// The fields value i is tried in: a wide fixed and a wide scientific field
// for the digits, then narrow fields of every kind for the layout (the
// dropped "0", asterisks, the short exponent).
inline int fields_of(uint64_t i, const diff_case& c, field out[5]) {
  out[0] = field{fkind::fixed, 48, c.dfix, 0};
  out[1] = field{fkind::sci, 30, c.dsig, 0};
  out[2] =
      field{fkind::shortexp, 1 + static_cast<int32_t>(i % 28), static_cast<int32_t>(i % 18), 0};
  out[3] = field{fkind::fixed, 1 + static_cast<int32_t>((i / 7) % 30),
                 static_cast<int32_t>((i / 3) % 20), 0};
  out[4] = field{fkind::integer, 24, 0, static_cast<int32_t>(i % 22)};
  return 5;
}

}  // namespace fields_reference
