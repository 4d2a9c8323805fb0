// The automatic choice of a field: the narrowest field that shows the
// values with the digits setting asked for.  It only chooses; nothing here
// formats or prints.
#include <cmath>
#include <cstdint>

#include "numbers/fields.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t numdig = 16;

// rndup(k) = 1 - 5 * 10^-(k+1): the fraction of log10 above which rounding
// the largest value to k digits may carry it into the next decade.  Written
// as decimal literals so each is the nearest double; rndup(16) is exactly 1,
// so the test never fires at sixteen digits.
constexpr double rndup[numdig] = {
    0.95,
    0.995,
    0.9995,
    0.99995,
    0.999995,
    0.9999995,
    0.99999995,
    0.999999995,
    0.9999999995,
    0.99999999995,
    0.999999999995,
    0.9999999999995,
    0.99999999999995,
    0.999999999999995,
    0.9999999999999995,
    1.0,
};

// The integer part of a logarithm, one less when it is negative (so that
// an exact negative power of ten counts one decade lower).
int32_t decade(double lg) {
  auto t = static_cast<int32_t>(lg);
  return lg < 0 ? t - 1 : t;
}

int32_t clamp_width(int64_t w) {
  return w > max_field ? max_field : static_cast<int32_t>(w < 0 ? 0 : w);
}

}  // namespace

field get_format(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf) {
  // 1. Data without a nonzero value, infinities and NaNs count as HUGE.
  if (rmax < rmin) rmax = rmin = huge_real;
  if (rmax > huge_real || std::isnan(rmax)) rmax = huge_real;
  if (rmin > rmax || std::isnan(rmin)) rmin = rmax;
  // A largest magnitude that is not positive has no logarithm either.
  if (!(rmax > 0)) rmax = huge_real;

  const int32_t k = kdf > numdig ? numdig : kdf;

  // 2. The decade of the largest value.
  double bigfrac = std::log10(rmax);
  int32_t kbexp = decade(bigfrac);
  int32_t keb = 0;

  // 3. Digits after the point: the integer digits are estimated from the
  // logarithm plus half a unit of the last place.
  if (k <= 0) {
    // Beyond max_field decimals the field is all asterisks anyway.
    const int32_t d = k < -max_field ? max_field : -k;
    bigfrac += 0.5 * std::pow(10.0, static_cast<double>(k < -400 ? -400 : k));
    int64_t ipart = static_cast<int64_t>(bigfrac) + 1;
    int64_t w = int64_t{neg} + (ipart > 0 ? ipart : 0) + d + 1;
    if (w < iwmin) w = iwmin;
    return field{fkind::fixed, clamp_width(w), d, 0};
  }

  // 4. Close call: rounding the largest value to k digits may reach the
  // next decade, so one more position is reserved.
  bigfrac -= kbexp;
  if (bigfrac > rndup[k - 1]) keb = 1;

  // 5. The decade of the smallest nonzero value; a zero (or a magnitude
  // that is not positive) has none and forces a scientific field.
  const bool bounded = rmin > 0;
  const int32_t ksexp = bounded ? decade(std::log10(rmin)) : 0;

  // 6. Fixed point when the values are not too far from 1.
  if (bounded && kbexp <= 4 && ksexp >= -2) {
    const int32_t d = k - ksexp - 1 > 0 ? k - ksexp - 1 : 0;
    const int32_t lead = ksexp + 1 < 0 ? ksexp + 1 : 0;
    const int32_t w = kbexp + (k > kbexp + 1 ? k : kbexp + 1) - ksexp + 1 - lead;
    if (w <= k + 3 + keb) {
      int32_t iw = w + neg + keb;
      if (iw < iwmin) iw = iwmin;
      return field{fkind::fixed, clamp_width(iw), d, 0};
    }
  }

  // 7. Scientific, with a one-digit exponent when every exponent has one.
  int32_t iw = neg + k + 4;
  if (iw < iwmin) iw = iwmin;
  kbexp += keb;
  const int32_t aks = ksexp < 0 ? -ksexp : ksexp;
  const int32_t akb = kbexp < 0 ? -kbexp : kbexp;
  if (bounded && (aks > akb ? aks : akb) <= 9) return field{fkind::shortexp, clamp_width(iw), k - 1, 0};
  return field{fkind::sci, clamp_width(int64_t{iw} + 1), k - 1, 0};
}

field get_formati(int64_t maxv, int32_t neg, int32_t iwmin, int32_t iw) {
  while (maxv > 9) {
    maxv /= 10;
    ++iw;
  }
  iw += neg;
  if (iw < iwmin) iw = iwmin;
  return field{fkind::integer, iw, 0, 0};
}

}  // namespace tably_d_m
