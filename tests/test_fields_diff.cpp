// Differential check of the fixed, scientific, short-exponent and integer
// field rules against the C library's conversions (%#*.*f, %#.*e, %*.*d),
// which round the same way (exactly, ties to even).  The reference is
// adjusted by the documented differences of the field rules:
//   - a fixed field too narrow for its leading "0" drops it (".500");
//   - the point is always written ("3.", "1.E+05"), hence the # flag;
//   - exponents are "E+dd", or "+ddd" without the E from 100 on; the
//     short-exponent form is "E+d" and asterisks for two-digit exponents;
//   - a text longer than the width is replaced by that many asterisks;
//   - an integer 0 with no digit count is "0" (the C library's %.0d of 0
//     prints nothing).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fields_reference.hpp"
#include "numbers/fields.hpp"

using namespace tably_d_m;

namespace {

std::string fit(std::string text, int w) {
  if (static_cast<int>(text.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string ref_fixed(int w, int d, double x) {
  char b[1024];
  std::snprintf(b, sizeof b, "%#.*f", d, x);
  std::string t = b;
  if (static_cast<int>(t.size()) > w) {
    if (t.rfind("0.", 0) == 0)
      t.erase(0, 1);
    else if (t.rfind("-0.", 0) == 0)
      t.erase(1, 1);
  }
  // The padded form must agree with what the library pads itself.
  std::snprintf(b, sizeof b, "%#*.*f", w, d, x);
  if (static_cast<int>(std::strlen(b)) == w) return b;
  return fit(t, w);
}

std::string ref_exp(int w, int d, double x, bool short_exp) {
  char b[128];
  std::snprintf(b, sizeof b, "%#.*e", d, x);
  std::string t = b;
  std::size_t e = t.find('e');
  std::string mant = t.substr(0, e);
  char sign = t[e + 1];
  std::string digs = t.substr(e + 2);
  int ev = std::stoi(digs);
  std::string exp;
  if (short_exp) {
    if (ev > 9) return std::string(static_cast<std::size_t>(w), '*');
    exp = std::string("E") + sign + digs.substr(1);
  } else if (ev <= 99) {
    exp = std::string("E") + sign + digs;
  } else {
    exp = std::string(1, sign) + digs;
  }
  return fit(mant + exp, w);
}

std::string ref_int(int w, int m, int64_t v) {
  char b[128];
  std::snprintf(b, sizeof b, "%*.*" PRId64, w, m < 1 ? 1 : m, v);
  std::string t = b;
  if (static_cast<int>(t.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return t;
}

using fields_reference::ours;

std::vector<double> sample_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           0.05,
                           0.125,
                           0.375,
                           2.5,
                           3.5,
                           9.9995,
                           9.99949999,
                           0.99994999,
                           0.999999999999999,
                           99.5,
                           999.5,
                           0.0625,
                           1e-5,
                           -1e-5,
                           123456.0,
                           1e12,
                           1e-20,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           -1.7976931348623157e308,
                           1e100,
                           1e-100};
  std::mt19937_64 gen(20240611);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-12, 12);
  for (int i = 0; i < 1500; ++i) {
    double x = mant(gen) * std::pow(10.0, expo(gen));
    v.push_back((gen() & 1) ? -x : x);
  }
  // Exact binary fractions: many decimal ties.
  for (int i = -200; i <= 200; ++i) v.push_back(i / 64.0);
  // Arbitrary bit patterns over the whole range.
  for (int i = 0; i < 1500; ++i) {
    uint64_t bits = gen();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

}  // namespace

TEST(FieldDiff, FixedAgainstCLibrary) {
  long checked = 0;
  for (double x : sample_values()) {
    if (std::fabs(x) > 1e30) continue;  // only asterisks for these widths
    for (int d = 0; d <= 12; ++d) {
      for (int w = 0; w <= 26; ++w) {
        ASSERT_EQ(ours(field{fkind::fixed, w, d, 0}, x), ref_fixed(w, d, x))
            << "x=" << x << " w=" << w << " d=" << d;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 500000);  // the sample really ran
}

TEST(FieldDiff, ScientificAndShortAgainstCLibrary) {
  for (double x : sample_values()) {
    for (int d = 0; d <= 16; ++d) {
      for (int w = 0; w <= 26; ++w) {
        ASSERT_EQ(ours(field{fkind::sci, w, d, 0}, x), ref_exp(w, d, x, false))
            << "x=" << x << " w=" << w << " d=" << d;
        ASSERT_EQ(ours(field{fkind::shortexp, w, d, 0}, x), ref_exp(w, d, x, true))
            << "x=" << x << " w=" << w << " d=" << d;
      }
    }
  }
}

TEST(FieldDiff, IntegerAgainstCLibrary) {
  std::vector<int64_t> vals = {0,
                               1,
                               -1,
                               9,
                               10,
                               -10,
                               99,
                               100,
                               2147483647,
                               -2147483647 - 1,
                               std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min()};
  std::mt19937_64 gen(7);
  for (int i = 0; i < 3000; ++i) {
    int64_t v = static_cast<int64_t>(gen()) >> (gen() % 64);
    vals.push_back(v);
  }
  for (int64_t v : vals) {
    for (int m = 0; m <= 22; ++m) {
      for (int w = 0; w <= 24; ++w) {
        char out[max_field + 1];
        std::string got(out,
                        static_cast<std::size_t>(put_int(out, field{fkind::integer, w, 0, m}, v)));
        ASSERT_EQ(got, ref_int(w, m, v)) << "v=" << v << " w=" << w << " m=" << m;
      }
    }
  }
}
