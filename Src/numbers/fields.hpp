// Numeric fields: the field rules every number of the library follows, and
// the automatic choice of a field.  Pure functions; no allocation, no I/O.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

namespace tably_d_m {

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
// Writes v in the integer field f (w, m); returns the width written.
int put_int(char* out, const field& f, int64_t v);
// A run of values in one field, as a matrix row or a vector line holds
// them: each takes `lead` blanks and then the field f, so value j starts at
// out + j * (lead + f.w) (f.w clamped as above); the values are v[0],
// v[stride], v[2 * stride], ...  (their magnitudes when `magnitudes` is
// set).  Returns count * (lead + f.w), the characters written.
int put_real_run(char* out, const field& f, int32_t lead, const double* v, std::ptrdiff_t stride, int32_t count,
                 bool magnitudes);
int put_int_run(char* out, const field& f, int32_t lead, const int32_t* v, std::ptrdiff_t stride, int32_t count);
// The same for complex values, each written as " (" real part in fr ","
// imaginary part in fi ")" (each part by its magnitude when asked).
int put_complex_run(char* out, const field& fr, const field& fi, const std::complex<double>* v,
                    std::ptrdiff_t stride, int32_t count, bool magnitudes_re, bool magnitudes_im);
// The minimal integer: exactly the digits of v with "-" when negative.
// Returns the length (at most 20).
int put_min_int(char* out, int64_t v);

// What the choice of a real field reads from a set of values: the largest
// and smallest nonzero magnitudes (0 and HUGE when nothing is nonzero),
// whether a value is negative, and whether a zero occurs while none is
// negative (the values are then written by their magnitudes, so that a
// negative zero shows no sign).
struct magnitudes {
  double rmax = 0;
  double rmin = huge_real;
  int32_t neg = 0;
  bool got0 = false;
};
// Scans the n values v[0], v[stride], ...  A NaN takes part in nothing, or,
// with nan_is_zero, counts as a zero.
magnitudes scan_magnitudes(const double* v, std::size_t n, std::ptrdiff_t stride, bool nan_is_zero);

// The same for integers: the largest magnitude (2147483648 fits) and
// whether one is negative.
struct int_magnitudes {
  int64_t maxv = 0;
  int32_t neg = 0;
};
int_magnitudes scan_int_magnitudes(const int32_t* v, std::size_t n);

// The field chosen for reals of largest magnitude rmax and smallest nonzero
// magnitude rmin, with a sign position when neg is 1, at least iwmin wide,
// for the digits setting kdf (a setting above 16 is used as 16).
field get_format(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf);
// The integer field for magnitudes up to maxv: start width iw plus one for
// each digit of maxv beyond the first, plus neg, raised to iwmin.
field get_formati(int64_t maxv, int32_t neg, int32_t iwmin, int32_t iw);

}  // namespace tably_d_m
