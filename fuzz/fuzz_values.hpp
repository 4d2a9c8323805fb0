// Array contents for the fuzz targets: ordinary values of every magnitude
// mixed with the awkward ones (NaN, infinities, negative zero, the largest
// and smallest doubles, the most negative integer), all drawn from a seed
// that the input carries.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace fuzz {

inline uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

inline double real_value(uint64_t seed, uint64_t k) {
  static const double special[] = {0.0,
                                   -0.0,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   DBL_MAX,
                                   -DBL_MAX,
                                   DBL_MIN,
                                   std::numeric_limits<double>::denorm_min(),
                                   -std::numeric_limits<double>::denorm_min(),
                                   1e-300,
                                   9.9996,
                                   0.99994999,
                                   0.999999999999999,
                                   9.99949999,
                                   0.1,
                                   1e16,
                                   -1e-20,
                                   123456.0,
                                   0.5,
                                   5000.0,
                                   -2147483648.0,
                                   1e308};
  constexpr uint64_t nspecial = sizeof special / sizeof special[0];
  uint64_t h = mix(seed * 1000003 + k);
  if (h % 4 == 0) return special[(h >> 8) % nspecial];
  // An ordinary value: up to 17 digits, a decimal exponent of -40 to 40.
  double m = static_cast<double>((h >> 8) % 100000000000000000ULL) / 1e16;
  int ex = static_cast<int>((h >> 3) % 81) - 40;
  double x = m * std::pow(10.0, ex);
  return (h >> 2) & 1 ? -x : x;
}

inline int32_t int_value(uint64_t seed, uint64_t k) {
  static const int32_t special[] = {
      0,          1,     -1,      9,         10,        -10,           99,
      100,        99999, -100000, INT32_MAX, INT32_MIN, INT32_MIN + 1, 1000000000,
      -999999999, 2,     3};
  constexpr uint64_t nspecial = sizeof special / sizeof special[0];
  uint64_t h = mix(seed * 1000033 + k);
  if (h % 4 == 0) return special[(h >> 8) % nspecial];
  int digits = static_cast<int>((h >> 3) % 10) + 1;
  int64_t lim = 1;
  for (int i = 0; i < digits; ++i) lim *= 10;
  int64_t v = static_cast<int64_t>((h >> 12) % static_cast<uint64_t>(lim));
  return static_cast<int32_t>((h >> 2) & 1 ? -v : v);
}

// Index values stay small: the first one is a repeat count for "$Y".
inline int32_t ix_value(uint64_t seed, uint64_t k) {
  uint64_t h = mix(seed * 1000037 + k);
  if (k > 0 && h % 8 == 0) return (h >> 8) & 1 ? INT32_MIN : INT32_MAX;
  return static_cast<int32_t>((h >> 8) % 10) - 3;
}

}  // namespace fuzz
