// The automatic choice of a field: the narrowest field that shows the
// values with the digits setting asked for.  It only chooses; nothing here
// formats or prints.
//
// The rules read three things from the base-10 logarithms of the largest
// and smallest magnitudes: their decades, whether rounding the largest to k
// digits may carry it into the next decade (the close call), and, with
// digits after the point, how many integer digits to reserve.  Each is a
// comparison of the magnitude with a power of ten, or with a point of a
// decade just below one, so the decade comes from the binary exponent and
// a table of powers of ten, without a logarithm.  Only a magnitude so close
// to such a point that the rounding of std::log10 itself decides the answer
// takes the logarithm, and the rules then run on it exactly as written.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numbers/fields.hpp"
#include "tably/reading.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t numdig = detail::max_digits;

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

// ------------------------------------------------ decades without log10

// 10^j for j = -300 .. 308 (exact up to 10^22, within a few units in the
// last place beyond), and infinity for 10^309, above every double.
constexpr int p10_lo = -300, p10_hi = 309;
constexpr auto p10_table = [] {
  std::array<double, p10_hi - p10_lo + 1> t{};
  auto at = [&t](int j) -> double& { return t[static_cast<std::size_t>(j - p10_lo)]; };
  at(0) = 1;
  for (int j = 1; j < p10_hi; ++j) at(j) = at(j - 1) * 10;
  for (int j = 1; j <= -p10_lo; ++j) at(-j) = 1 / at(j);
  at(p10_hi) = std::numeric_limits<double>::infinity();
  return t;
}();
double p10(int32_t j) { return p10_table[static_cast<std::size_t>(j - p10_lo)]; }

// below_decade[j] = 10^(-10^-j / 2): 10^(n+1) times this is the point of
// the decade below 10^(n+1) at which rounding to j digits carries into it
// (k significant digits: j = k; d decimals: the integer-digit estimate,
// j = d).  From j = 17 on it is 1 within the margin below.
constexpr double below_decade[17] = {
    0.31622776601683794, 0.8912509381337456, 0.9885530946569389, 0.9988493699365052,
    0.9998848773724686,  0.9999884871408085, 0.9999988487081163, 0.999999884870752,
    0.9999999884870746,  0.9999999988487075, 0.9999999998848708, 0.9999999999884871,
    0.9999999999988487,  0.9999999999998849, 0.9999999999999885, 0.9999999999999989,
    0.9999999999999999,
};
double below(int32_t j) { return j < 17 ? below_decade[j] : 1.0; }

// A magnitude within this relative distance of a point where a rule's
// answer changes gets its logarithm: far wider than the few units in the
// last place by which std::log10 or the table may be off.
constexpr double margin = 1e-9;
bool near(double x, double point) { return std::fabs(x - point) < point * margin; }

// floor(log10 x), and whether x is too close to a power of ten (or outside
// 10^-300 .. HUGE) for the decade to be told without the logarithm.
struct decade_guess {
  int32_t e = 0;
  bool near = true;
};

decade_guess guess_decade(double x) {
  if (!(x >= p10(p10_lo))) return {};
  // 2^b <= x < 2^(b+1): the decade is floor(b log10 2) or one more.
  const int b = static_cast<int>((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF) - 1023;
  int32_t e = (b * 78913) >> 18;
  if (x >= p10(e + 1)) ++e;
  // x lies in [10^e, 10^(e+1)) but for the last units of the table.
  return {e, x < p10(e) * (1 + margin) || x > p10(e + 1) * (1 - margin)};
}

// log10 x as the rules read it.  The exact powers of ten, which data often
// hold (1, 0.1, 100), are looked up; they are the values closest to a
// decision.
double lg(double x) {
  static const auto exact = [] {
    std::array<double, 45> t{};
    for (int j = -22; j <= 22; ++j) t[static_cast<std::size_t>(j + 22)] = std::log10(p10(j));
    return t;
  }();
  if (x >= p10(-22) && x <= p10(22)) {
    const decade_guess g = guess_decade(x);
    if (x == p10(g.e) && g.e >= -22 && g.e <= 22) return exact[static_cast<std::size_t>(g.e + 22)];
  }
  return std::log10(x);
}

// The decade of a magnitude: floor of its logarithm, one lower for an
// exact negative power of ten.
int32_t decade_of(double x) {
  const decade_guess g = guess_decade(x);
  return g.near ? decade(lg(x)) : g.e;
}

// 3. Digits after the point: the integer digits are estimated from the
// logarithm plus half a unit of the last place, truncated.  That sum passes
// the next integer exactly when rmax passes 10^(e+1) * below(d).
field after_point(double rmax, int32_t k, int32_t neg, int32_t iwmin) {
  // Beyond max_field decimals the field is all asterisks anyway.
  const int32_t d = k < -max_field ? max_field : -k;
  const decade_guess g = guess_decade(rmax);
  const double pass = p10(g.e + 1) * below(d);
  int64_t ipart = 0;
  if (g.near || near(rmax, pass)) {
    const double bigfrac =
        lg(rmax) + 0.5 * std::pow(10.0, static_cast<double>(k < -400 ? -400 : k));
    ipart = static_cast<int64_t>(bigfrac) + 1;
  } else {
    // The sum lies in (e, e + 1) or, past the point, in [e + 1, e + 1.5);
    // truncation goes towards zero.
    const bool passed = rmax >= pass;
    const int64_t e = g.e;
    const int64_t t = e >= 0 ? e + (passed ? 1 : 0) : (passed && e <= -2 ? e + 2 : e + 1);
    ipart = t + 1;
  }
  int64_t w = int64_t{neg} + (ipart > 0 ? ipart : 0) + d + 1;
  if (w < iwmin) w = iwmin;
  return field{fkind::fixed, clamp_width(w), d, 0};
}

// The scan without branches on the sign, which values of mixed signs would
// mispredict at every other element.
template <std::ptrdiff_t Stride, bool NanIsZero, class T>
magnitudes scan_with(const T* v, std::size_t n, std::ptrdiff_t stride) {
  if constexpr (Stride != 0) stride = Stride;
  double rmax = 0, rmin = huge_real;
  int32_t neg = 0;
  bool zero = false;
  for (std::size_t i = 0; i < n; ++i, v += stride) {
    const double x = *v, a = std::fabs(x);
    rmax = a > rmax ? a : rmax;
    rmin = a > 0 && a < rmin ? a : rmin;
    neg |= x < 0;
    zero |= NanIsZero ? !(a > 0) : x == 0;
  }
  return magnitudes{rmax, rmin, neg, zero && neg == 0, zero};
}

}  // namespace

template <class T>
magnitudes scan_magnitudes(const T* v, std::size_t n, std::ptrdiff_t stride, bool nan_is_zero) {
  if (stride == 1) return nan_is_zero ? scan_with<1, true>(v, n, 1) : scan_with<1, false>(v, n, 1);
  if (stride == 2) return nan_is_zero ? scan_with<2, true>(v, n, 2) : scan_with<2, false>(v, n, 2);
  return nan_is_zero ? scan_with<0, true>(v, n, stride) : scan_with<0, false>(v, n, stride);
}
template magnitudes scan_magnitudes(const float*, std::size_t, std::ptrdiff_t, bool);
template magnitudes scan_magnitudes(const double*, std::size_t, std::ptrdiff_t, bool);

magnitudes merge(const magnitudes& a, const magnitudes& b) {
  magnitudes m;
  m.rmax = a.rmax > b.rmax ? a.rmax : b.rmax;
  m.rmin = a.rmin < b.rmin ? a.rmin : b.rmin;
  m.neg = a.neg | b.neg;
  m.zero = a.zero || b.zero;
  m.got0 = m.zero && m.neg == 0;
  return m;
}

// The least and the largest value, which vectorise as lanes of T when the
// values are contiguous.
template <class T>
int_magnitudes scan_int_magnitudes(const T* v, std::size_t n, std::ptrdiff_t stride) {
  T lo = 0, hi = 0;
  if (stride == 1) {
    for (std::size_t i = 0; i < n; ++i) {
      const T x = load(v, static_cast<std::ptrdiff_t>(i));
      lo = x < lo ? x : lo;
      hi = x > hi ? x : hi;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i, v += stride) {
      const T x = load(v, 0);
      lo = x < lo ? x : lo;
      hi = x > hi ? x : hi;
    }
  }
  const uint64_t mlo = int_value_of(lo).mag, mhi = int_value_of(hi).mag;
  int32_t neg = 0;
  if constexpr (std::is_signed_v<T>) neg = lo < 0 ? 1 : 0;
  return int_magnitudes{mlo > mhi ? mlo : mhi, neg};
}
template int_magnitudes scan_int_magnitudes(const int8_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const uint8_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const int16_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const uint16_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const int32_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const uint32_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const int64_t*, std::size_t, std::ptrdiff_t);
template int_magnitudes scan_int_magnitudes(const uint64_t*, std::size_t, std::ptrdiff_t);

field get_format(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf) {
  // 1. Data without a nonzero value, infinities and NaNs count as HUGE.
  if (rmax < rmin) rmax = rmin = huge_real;
  if (rmax > huge_real || std::isnan(rmax)) rmax = huge_real;
  if (rmin > rmax || std::isnan(rmin)) rmin = rmax;
  // A largest magnitude that is not positive has no logarithm either.
  if (!(rmax > 0)) rmax = huge_real;

  const int32_t k = detail::capped_digits(kdf);
  if (k <= 0) return after_point(rmax, k, neg, iwmin);

  // 2. The decade of the largest value, and 4. the close call: rounding it
  // to k digits may reach the next decade, so one more position is
  // reserved.  That happens above 10^(kbexp+1) * below(k).
  int32_t kbexp = 0, keb = 0;
  const decade_guess big = guess_decade(rmax);
  const double carry = p10(big.e + 1) * below(k);
  if (big.near || near(rmax, carry)) {
    const double bigfrac = lg(rmax);
    kbexp = decade(bigfrac);
    keb = bigfrac - kbexp > rndup[k - 1] ? 1 : 0;
  } else {
    kbexp = big.e;
    keb = rmax > carry ? 1 : 0;
  }

  // 5. The decade of the smallest nonzero value; a zero (or a magnitude
  // that is not positive) has none and forces a scientific field.
  // A single value (rmin = rmax) has the decade just found.
  const bool bounded = rmin > 0;
  const int32_t ksexp = !bounded ? 0 : rmin == rmax ? kbexp : decade_of(rmin);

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
  if (bounded && (aks > akb ? aks : akb) <= 9)
    return field{fkind::shortexp, clamp_width(iw), k - 1, 0};
  return field{fkind::sci, clamp_width(int64_t{iw} + 1), k - 1, 0};
}

field get_formati(uint64_t maxv, int32_t neg, int32_t iwmin, int32_t iw) {
  iw += digit_count(maxv) - 1 + neg;
  if (iw < iwmin) iw = iwmin;
  return field{fkind::integer, iw, 0, 0};
}

}  // namespace tably_d_m
