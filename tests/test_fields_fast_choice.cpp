// The automatic field choice against the same rules computed with two
// base-10 logarithms, as they are written (log10_get_format below): the
// same field for every input, above all next to the points where a rule's
// answer changes (powers of ten, the close call of each digit count, the
// integer-digit estimate of each count of decimals).
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numbers/fields.hpp"

using namespace tably_d_m;

namespace {

// ------------------------------------------------ the rules with log10

constexpr double rndup[16] = {0.95,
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
                              1.0};

int32_t decade(double lg) {
  auto t = static_cast<int32_t>(lg);
  return lg < 0 ? t - 1 : t;
}

int32_t clamp_w(int64_t w) {
  return w > max_field ? max_field : static_cast<int32_t>(w < 0 ? 0 : w);
}

field log10_get_format(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf) {
  if (rmax < rmin) rmax = rmin = huge_real;
  if (rmax > huge_real || std::isnan(rmax)) rmax = huge_real;
  if (rmin > rmax || std::isnan(rmin)) rmin = rmax;
  if (!(rmax > 0)) rmax = huge_real;
  const int32_t k = kdf > 16 ? 16 : kdf;
  double bigfrac = std::log10(rmax);
  int32_t kbexp = decade(bigfrac);
  int32_t keb = 0;
  if (k <= 0) {
    const int32_t d = k < -max_field ? max_field : -k;
    bigfrac += 0.5 * std::pow(10.0, static_cast<double>(k < -400 ? -400 : k));
    int64_t ipart = static_cast<int64_t>(bigfrac) + 1;
    int64_t w = int64_t{neg} + (ipart > 0 ? ipart : 0) + d + 1;
    if (w < iwmin) w = iwmin;
    return field{fkind::fixed, clamp_w(w), d, 0};
  }
  bigfrac -= kbexp;
  if (bigfrac > rndup[k - 1]) keb = 1;
  const bool bounded = rmin > 0;
  const int32_t ksexp = bounded ? decade(std::log10(rmin)) : 0;
  if (bounded && kbexp <= 4 && ksexp >= -2) {
    const int32_t d = k - ksexp - 1 > 0 ? k - ksexp - 1 : 0;
    const int32_t lead = ksexp + 1 < 0 ? ksexp + 1 : 0;
    const int32_t w = kbexp + (k > kbexp + 1 ? k : kbexp + 1) - ksexp + 1 - lead;
    if (w <= k + 3 + keb) {
      int32_t iw = w + neg + keb;
      if (iw < iwmin) iw = iwmin;
      return field{fkind::fixed, clamp_w(iw), d, 0};
    }
  }
  int32_t iw = neg + k + 4;
  if (iw < iwmin) iw = iwmin;
  kbexp += keb;
  const int32_t aks = ksexp < 0 ? -ksexp : ksexp;
  const int32_t akb = kbexp < 0 ? -kbexp : kbexp;
  if (bounded && (aks > akb ? aks : akb) <= 9) return field{fkind::shortexp, clamp_w(iw), k - 1, 0};
  return field{fkind::sci, clamp_w(int64_t{iw} + 1), k - 1, 0};
}

// ------------------------------------------------------------ helpers

bool same(const field& a, const field& b) {
  return a.kind == b.kind && a.w == b.w && a.d == b.d && a.m == b.m;
}

std::string show(double rmax, double rmin, int32_t neg, int32_t iwmin, int32_t kdf) {
  char b[160];
  std::snprintf(b, sizeof b, "rmax %a (%.17g) rmin %a (%.17g) neg %d iwmin %d kdf %d", rmax, rmax,
                rmin, rmin, neg, iwmin, kdf);
  return b;
}

#define EXPECT_SAME_CHOICE(rmax, rmin, neg, iwmin, kdf)            \
  ASSERT_TRUE(same(get_format(rmax, rmin, neg, iwmin, kdf),        \
                   log10_get_format(rmax, rmin, neg, iwmin, kdf))) \
      << show(rmax, rmin, neg, iwmin, kdf)

double step(double x, int64_t ulps) {
  return std::bit_cast<double>(std::bit_cast<int64_t>(x) + ulps);
}

// The double nearest to 10^j.
double power_of_ten(int j) {
  const std::string s = "1e" + std::to_string(j);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The first double above lo (up to hi) whose field differs from lo's, when
// rmax and rmin follow x as `pick` makes them: the point where a rule's
// answer changes, found with the logarithm version.
template <class Pick>
double first_change(double lo, double hi, int32_t kdf, Pick pick) {
  auto at = [&](double x) {
    double rmax = 0, rmin = 0;
    pick(x, rmax, rmin);
    return log10_get_format(rmax, rmin, 0, 0, kdf);
  };
  const field base = at(lo);
  if (same(base, at(hi))) return 0;
  int64_t a = std::bit_cast<int64_t>(lo), b = std::bit_cast<int64_t>(hi);
  while (b - a > 1) {
    const int64_t mid = a + (b - a) / 2;
    if (same(base, at(std::bit_cast<double>(mid))))
      a = mid;
    else
      b = mid;
  }
  return std::bit_cast<double>(b);
}

}  // namespace

// Every power of ten, and its neighbours, as the largest value, as the
// smallest and as both; for every digit count and every count of decimals.
TEST(FastChoice, PowersOfTenAndNeighbours) {
  for (int j = -323; j <= 308; ++j) {
    const double p = power_of_ten(j);
    for (int64_t u = -6; u <= 6; ++u) {
      const double x = step(p, u);
      if (!(x > 0) || !std::isfinite(x)) continue;
      for (int32_t kdf = -20; kdf <= 17; ++kdf) {
        for (int32_t neg = 0; neg <= 1; ++neg) {
          EXPECT_SAME_CHOICE(x, x, neg, 0, kdf);
          EXPECT_SAME_CHOICE(std::fmin(x * 37, huge_real), x, neg, 0, kdf);
          EXPECT_SAME_CHOICE(x, x / 37, neg, 0, kdf);
        }
      }
    }
  }
}

// Next to every point where the close call of k digits starts (rmax near
// 10^(j+1) * 10^(-10^-k / 2)) and where the integer-digit estimate of d
// decimals reserves one more digit: the point is found with the logarithm
// version, then its neighbours are compared.
TEST(FastChoice, NextToEveryChangeOfTheRules) {
  struct pick_one {
    void operator()(double x, double& rmax, double& rmin) const { rmax = rmin = x; }
  };
  struct pick_spread {
    void operator()(double x, double& rmax, double& rmin) const {
      rmax = x;
      rmin = x / 3;
    }
  };
  int changes = 0;
  for (int j = -300; j <= 307; ++j) {
    const double top = power_of_ten(j + 1);
    for (int32_t kdf = -20; kdf <= 15; ++kdf) {
      const int32_t digits = kdf > 0 ? kdf : -kdf;
      const double point = top * std::pow(10.0, -0.5 * std::pow(10.0, -digits));
      const double lo = point * (1 - 1e-6), hi = std::fmin(point * (1 + 1e-6), huge_real);
      for (int variant = 0; variant < 2; ++variant) {
        const double at = variant == 0 ? first_change(lo, hi, kdf, pick_one{})
                                       : first_change(lo, hi, kdf, pick_spread{});
        const double centre = at > 0 ? at : point;
        changes += at > 0;
        for (int64_t u = -40; u <= 40; ++u) {
          const double x = step(centre, u);
          EXPECT_SAME_CHOICE(x, variant == 0 ? x : x / 3, 0, 0, kdf);
          EXPECT_SAME_CHOICE(x, variant == 0 ? x : x / 3, 1, 7, kdf);
        }
      }
    }
  }
  EXPECT_GT(changes, 10000);  // the rules do change next to these points
}

// Arbitrary inputs over the whole range, with and without zeros, infinities
// and NaNs, every digit setting, signs and least widths.
TEST(FastChoice, ArbitraryInputs) {
  std::mt19937_64 gen(16);
  const double specials[] = {0.0,
                             -0.0,
                             huge_real,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             5e-324,
                             2.2250738585072014e-308,
                             5000.0};
  for (int i = 0; i < 1000000; ++i) {
    auto any = [&] {
      if (gen() % 16 == 0) return specials[gen() % 8];
      const uint64_t bits = gen() & ~(1ULL << 63);
      double x = std::bit_cast<double>(bits);
      return std::isfinite(x) ? x : 1.5;
    };
    double a = any(), b = any();
    if (gen() % 4 != 0 && a < b) std::swap(a, b);  // mostly rmax >= rmin
    if (gen() % 8 == 0) b = a;
    const int32_t kdf = static_cast<int32_t>(gen() % 60) - 40;
    const int32_t neg = static_cast<int32_t>(gen() % 2),
                  iwmin = static_cast<int32_t>(gen() % 4 == 0 ? gen() % 30 : 0);
    EXPECT_SAME_CHOICE(a, b, neg, iwmin, kdf);
  }
  // Digit settings far outside the usual ones.
  for (int32_t kdf : {INT32_MIN, -2147483647, -401, -400, -251, -250, -249, 17, 2147483647}) {
    for (double x : {1e-310, 0.5, 3.7, 1e300, huge_real}) EXPECT_SAME_CHOICE(x, x, 1, 0, kdf);
  }
}
