// Numeric fields: the field rules every number of the library follows, and
// the automatic choice of a field.  Pure functions; no allocation, no I/O.
#pragma once

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tably_d_m {

// 10^0 to 10^19: every power of ten that 64 bits hold.
inline constexpr uint64_t pow10_u64[20] = {1u,
                                           10u,
                                           100u,
                                           1000u,
                                           10000u,
                                           100000u,
                                           1000000u,
                                           10000000u,
                                           100000000u,
                                           1000000000u,
                                           10000000000u,
                                           100000000000u,
                                           1000000000000u,
                                           10000000000000u,
                                           100000000000000u,
                                           1000000000000000u,
                                           10000000000000000u,
                                           100000000000000000u,
                                           1000000000000000000u,
                                           10000000000000000000u};

// The decimal digits of n, for every n from 0 to 2^64 - 1 (1 for 0): the one
// count of digits of the library, for fields, their widths and labels.  The
// bit width gives the count or one less (1233 / 4096 is just above log10 2);
// n | 1 has as many digits as n, and one for 0.
constexpr int32_t digit_count(uint64_t n) {
  n |= 1;
  const int t = ((64 - std::countl_zero(n)) * 1233) >> 12;
  return t + (n >= pow10_u64[t] ? 1 : 0);
}

// Widest field any rule writes; a request for a wider one is written as
// this many characters (asterisks when the text does not fit).
inline constexpr int max_field = 250;

inline constexpr double huge_real = 1.7976931348623157e308;

enum class fkind : uint8_t {
  integer,   // digits of |x|, "-" when negative, at least m digits (zero padded)
  fixed,     // d digits after the point
  sci,       // m.ddd then E+dd, or +ddd without the E from 100 on
  shortexp,  // m.ddd then E+d; a two-digit exponent makes the field asterisks
};

struct field {
  fkind kind = fkind::integer;
  int32_t w = 0;  // width
  int32_t d = 0;  // decimals (fixed, sci, shortexp)
  int32_t m = 0;  // least number of digits (integer)
};

// Writes x right-justified in f.w characters (f.w clamped to 0..max_field)
// and returns the number of characters written.  `out` must have room for
// f.w characters.  Works for every kind: an integer field rounds x to the
// nearest integer first.
int put_real(char* out, const field& f, double x);
// An integer of any of the engine's element types, exactly: its magnitude
// and whether it is negative (every value from INT64_MIN to UINT64_MAX).
struct int_value {
  uint64_t mag = 0;
  bool neg = false;
};
template <class T>
constexpr int_value int_value_of(T v) {
  if constexpr (std::is_signed_v<T>) {
    const bool neg = v < 0;
    const auto u = static_cast<uint64_t>(static_cast<int64_t>(v));
    return {neg ? uint64_t{0} - u : u, neg};
  } else {
    return {static_cast<uint64_t>(v), false};
  }
}
// The value as an int64_t, when it lies in its range.
constexpr bool fits_int64(int_value v) {
  return v.neg ? v.mag <= uint64_t{1} << 63 : v.mag < uint64_t{1} << 63;
}
constexpr bool fits_int32(int_value v) {
  return v.neg ? v.mag <= uint64_t{1} << 31 : v.mag < uint64_t{1} << 31;
}
constexpr int64_t as_int64(int_value v) {  // for a value that fits
  return v.neg ? static_cast<int64_t>(uint64_t{0} - v.mag) : static_cast<int64_t>(v.mag);
}

// Writes v in the integer field f (w, m); returns the width written.
int put_int(char* out, const field& f, int64_t v);
int put_int(char* out, const field& f, int_value v);
// A run of values in one field, as a matrix row or a vector line holds
// them: each takes `lead` blanks and then the field f, so value j starts at
// out + j * (lead + f.w) (f.w clamped as above); the values are v[0],
// v[stride], v[2 * stride], ... (their magnitudes when `magnitudes` is
// set).  Returns count * (lead + f.w), the characters written.  Reals are
// float or double (a float is written as its double value); integers any
// element type of idat (int8_t to uint64_t).
template <class T>
int put_real_run(char* out, const field& f, int32_t lead, const T* v, std::ptrdiff_t stride,
                 int32_t count, bool magnitudes);
template <class T>
int put_int_run(char* out, const field& f, int32_t lead, const T* v, std::ptrdiff_t stride,
                int32_t count);
// The same for complex values (of float or double), each written as " ("
// real part in fr "," imaginary part in fi ")" (each part by its magnitude
// when asked).
template <class T>
int put_complex_run(char* out, const field& fr, const field& fi, const std::complex<T>* v,
                    std::ptrdiff_t stride, int32_t count, bool magnitudes_re, bool magnitudes_im);
// The minimal integer: exactly the digits of v with "-" when negative.
// Returns the length (at most 21).
int put_min_int(char* out, int64_t v);
int put_min_int(char* out, int_value v);

// What the choice of a real field reads from a set of values: the largest
// and smallest nonzero magnitudes (0 and HUGE when nothing is nonzero),
// whether a value is negative, and whether a zero occurs while none is
// negative (the values are then written by their magnitudes, so that a
// negative zero shows no sign).  zero: a zero occurs at all, which the
// scans of several parts of one matrix combine.
struct magnitudes {
  double rmax = 0;
  double rmin = huge_real;
  int32_t neg = 0;
  bool got0 = false;
  bool zero = false;
};
// Scans the n values v[0], v[stride], ... (float or double).  A NaN takes
// part in nothing, or, with nan_is_zero, counts as a zero.
template <class T>
magnitudes scan_magnitudes(const T* v, std::size_t n, std::ptrdiff_t stride, bool nan_is_zero);
// The scan of two sets of values together.
magnitudes merge(const magnitudes& a, const magnitudes& b);

// The same for integers: the largest magnitude (2^63 and 2^64 - 1
// included) and whether one is negative.
struct int_magnitudes {
  uint64_t maxv = 0;
  int32_t neg = 0;
};
template <class T>
int_magnitudes scan_int_magnitudes(const T* v, std::size_t n, std::ptrdiff_t stride = 1);
inline int_magnitudes merge(const int_magnitudes& a, const int_magnitudes& b) {
  return {a.maxv > b.maxv ? a.maxv : b.maxv, a.neg | b.neg};
}

// Loads element k of an array of T.  Through a copy, so that an array of
// long long is read as int64_t (long) without breaking the rules of aliasing;
// it is one load.
template <class T>
inline T load(const T* v, std::ptrdiff_t k) {
  T x;
  std::memcpy(&x, v + k, sizeof x);
  return x;
}

// The field chosen for reals of largest magnitude rmax and smallest nonzero
// magnitude rmin, with a sign position when neg is 1, at least iwmin wide,
// for the digits setting kdf (a setting above detail::max_digits, 16, is
// used as 16).
field get_format(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf);
// The integer field for magnitudes up to maxv: start width iw plus one for
// each digit of maxv beyond the first, plus neg, raised to iwmin.
field get_formati(uint64_t maxv, int32_t neg, int32_t iwmin, int32_t iw);

}  // namespace tably_d_m
