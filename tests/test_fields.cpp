// The field rules: examples with exact text, the forms of non-finite values,
// the limits (widths, decimals, the most negative integers), and a
// differential check against the C library's own conversions.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numbers/fields.hpp"

using namespace tably_d_m;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();

std::string real(fkind k, int w, int d, double x, int m = 0) {
  char out[max_field + 8];
  std::memset(out, '#', sizeof out);
  int n = put_real(out, field{k, w, d, m}, x);
  EXPECT_EQ(out[n], '#') << "wrote past the returned length";
  return std::string(out, static_cast<std::size_t>(n));
}

std::string integer(int w, int m, int64_t v) {
  char out[max_field + 8];
  std::memset(out, '#', sizeof out);
  int n = put_int(out, field{fkind::integer, w, 0, m}, v);
  EXPECT_EQ(out[n], '#') << "wrote past the returned length";
  return std::string(out, static_cast<std::size_t>(n));
}

std::string min_int(int64_t v) {
  char out[32];
  int n = put_min_int(out, v);
  return std::string(out, static_cast<std::size_t>(n));
}

struct real_case {
  fkind kind;
  int w, d;
  double x;
  const char* text;
};

}  // namespace

TEST(FieldRules, RealExamples) {
  const real_case cases[] = {
      // fixed: rounding carries, the dropped "0", d = 0, signs of zeros
      {fkind::fixed, 6, 3, 9.9996, "10.000"},
      {fkind::fixed, 6, 5, 0.9375, ".93750"},
      {fkind::fixed, 8, 6, 0.0625, "0.062500"},
      {fkind::fixed, 7, 6, 0.0625, ".062500"},
      {fkind::fixed, 3, 0, 0.0, " 0."},
      {fkind::fixed, 8, 4, -0.00001, " -0.0000"},
      {fkind::fixed, 7, 4, -0.00001, "-0.0000"},
      {fkind::fixed, 6, 4, -0.00001, "-.0000"},
      {fkind::fixed, 5, 4, -0.00001, "*****"},
      {fkind::fixed, 6, 2, -0.0, " -0.00"},
      {fkind::fixed, 2, 0, 0.4, "0."},
      {fkind::fixed, 1, 0, 0.4, "."},
      {fkind::fixed, 3, 0, 3.7, " 4."},
      {fkind::fixed, 2, 0, 3.0, "3."},
      {fkind::fixed, 8, 4, 4123456.789, "********"},
      {fkind::fixed, 12, 4, 4123456.789, "4123456.7890"},
      {fkind::fixed, 8, 4, 0.0003123456789, "  0.0003"},
      {fkind::fixed, 5, 1, 99.96, "100.0"},
      {fkind::fixed, 4, 1, 99.96, "****"},
      // exact ties go to the even digit (0.125, 0.375, 2.5 are exact)
      {fkind::fixed, 4, 2, 0.125, "0.12"},
      {fkind::fixed, 4, 2, 0.375, "0.38"},
      {fkind::fixed, 2, 0, 2.5, "2."},
      {fkind::fixed, 2, 0, 3.5, "4."},
      // 0.15 is stored just below the tie, 0.45 just above it
      {fkind::fixed, 3, 1, 0.15, "0.1"},
      {fkind::fixed, 3, 1, 0.45, "0.5"},
      // scientific: two- and three-digit exponents, d = 0, zeros
      {fkind::sci, 9, 3, 1e12, "1.000E+12"},
      {fkind::sci, 10, 3, -7.3, "-7.300E+00"},
      {fkind::sci, 6, 0, 1e5, "1.E+05"},
      {fkind::sci, 9, 3, 1.5e-100, "1.500-100"},
      {fkind::sci, 8, 3, 1.5e-100, "********"},
      {fkind::sci, 9, 3, -1.5e200, "*********"},
      {fkind::sci, 10, 3, -1.5e200, "-1.500+200"},
      {fkind::sci, 11, 3, -1.5e200, " -1.500+200"},
      {fkind::sci, 9, 3, 0.0, "0.000E+00"},
      {fkind::sci, 10, 3, -0.0, "-0.000E+00"},
      {fkind::sci, 8, 3, -7.3, "********"},
      {fkind::sci, 9, 2, 9.996, " 1.00E+01"},
      {fkind::sci, 21, 15, 1e-20, "9.999999999999999E-21"},
      {fkind::sci, 9, 3, 5e-324, "4.941-324"},
      {fkind::sci, 9, 3, 1.7976931348623157e308, "1.798+308"},
      // short exponent: one digit, two digits make asterisks
      {fkind::shortexp, 8, 3, 123456.0, "1.235E+5"},
      {fkind::shortexp, 8, 3, 0.001, "1.000E-3"},
      {fkind::shortexp, 12, 7, 4123456.789, "4.1234568E+6"},
      {fkind::shortexp, 12, 7, 0.0003123456789, "3.1234568E-4"},
      {fkind::shortexp, 9, 3, -0.0, "-0.000E+0"},
      {fkind::shortexp, 9, 3, 1e12, "*********"},
      {fkind::shortexp, 9, 3, 9.9996e9, "*********"},
      {fkind::shortexp, 9, 3, 9.9994e9, " 9.999E+9"},
      {fkind::shortexp, 5, 0, 7e-9, "7.E-9"},
      // an integer field rounds to the nearest integer first
      {fkind::integer, 5, 0, 41.5, "   42"},
      {fkind::integer, 5, 0, 42.5, "   42"},
      {fkind::integer, 4, 0, -7.2, "  -7"},
      {fkind::integer, 2, 0, 123.0, "**"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(real(c.kind, c.w, c.d, c.x), c.text)
        << "kind " << int(c.kind) << " w " << c.w << " d " << c.d << " x " << c.x;
  }
}

TEST(FieldRules, NonFiniteByWidth) {
  struct nf {
    int w;
    double x;
    const char* text;
  };
  const nf cases[] = {
      {3, nan_v, "NaN"},        {5, nan_v, "  NaN"},     {2, nan_v, "**"},
      {2, -nan_v, "**"},        {4, -nan_v, " NaN"},
      {8, inf, "Infinity"},     {10, inf, "  Infinity"}, {7, inf, "    Inf"},
      {3, inf, "Inf"},          {2, inf, "**"},
      {9, -inf, "-Infinity"},   {8, -inf, "    -Inf"},   {4, -inf, "-Inf"},
      {3, -inf, "***"},         {0, -inf, ""},
  };
  for (fkind k : {fkind::fixed, fkind::sci, fkind::shortexp, fkind::integer}) {
    for (const auto& c : cases) {
      EXPECT_EQ(real(k, c.w, 2, c.x), c.text) << "kind " << int(k) << " w " << c.w;
    }
  }
}

TEST(FieldRules, IntegerFields) {
  struct ic {
    int w, m;
    int64_t v;
    const char* text;
  };
  const ic cases[] = {
      {5, 0, 7, "    7"},
      {5, 3, 7, "  007"},
      {5, 3, -7, " -007"},
      {4, 3, -7, "-007"},
      {3, 3, -7, "***"},
      {3, 0, 123, "123"},
      {3, 0, 1234, "***"},
      {3, 0, 0, "  0"},
      {3, 2, 0, " 00"},
      {11, 0, -2147483648LL, "-2147483648"},
      {10, 0, -2147483648LL, "**********"},
      {20, 0, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
      {19, 0, std::numeric_limits<int64_t>::max(), "9223372036854775807"},
      {0, 0, 5, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integer(c.w, c.m, c.v), c.text) << "w " << c.w << " m " << c.m << " v " << c.v;
  }

  EXPECT_EQ(min_int(0), "0");
  EXPECT_EQ(min_int(-17), "-17");
  EXPECT_EQ(min_int(8922), "8922");
  EXPECT_EQ(min_int(-2147483648LL), "-2147483648");
  EXPECT_EQ(min_int(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

// Widths are clamped to 0..max_field, and no request for decimals, digits or
// width makes a rule write more than the clamped width.
TEST(FieldRules, WidthsAndCountsAreBounded) {
  EXPECT_EQ(real(fkind::fixed, -5, 2, 1.0), "");
  EXPECT_EQ(integer(-1, 0, 3), "");
  EXPECT_EQ(real(fkind::fixed, 1000, 2, 1.5), std::string(max_field - 4, ' ') + "1.50");
  EXPECT_EQ(integer(100000, 0, 1), std::string(max_field - 1, ' ') + "1");
  // The largest double in a fixed field has 309 integer digits: asterisks.
  EXPECT_EQ(real(fkind::fixed, 1000, 4, 1.7976931348623157e308), std::string(max_field, '*'));
  EXPECT_EQ(real(fkind::integer, 400, 0, 1e300), std::string(max_field, '*'));
  // Decimals or digit counts that can never fit, however large.
  EXPECT_EQ(real(fkind::fixed, 8, 2000000000, 1.0), "********");
  EXPECT_EQ(real(fkind::sci, 8, 2000000000, 1.0), "********");
  EXPECT_EQ(integer(8, 2000000000, 1), "********");
  EXPECT_EQ(real(fkind::integer, 8, 0, 1.0, 2000000000), "********");
  // Negative decimals count as none.
  EXPECT_EQ(real(fkind::fixed, 3, -4, 2.0), " 2.");
  // A fixed field as wide as the clamp, holding a value with many digits.
  std::string wide = real(fkind::fixed, max_field, max_field - 2, 1.0 / 3.0);
  ASSERT_EQ(wide.size(), std::size_t(max_field));
  EXPECT_EQ(wide.substr(0, 6), "0.3333");
}

// The one digit counter, over its whole domain: 0 has one digit, and the
// count steps at every power of ten up to 10^19, the last below 2^64.
TEST(FieldRules, DigitCountOverItsDomain) {
  EXPECT_EQ(digit_count(0), 1);
  uint64_t p = 1;
  for (int32_t k = 1; k <= 19; ++k) {
    p *= 10;
    EXPECT_EQ(digit_count(p - 1), k) << p - 1;
    EXPECT_EQ(digit_count(p), k + 1) << p;
  }
  EXPECT_EQ(digit_count(std::numeric_limits<uint64_t>::max()), 20);
  std::mt19937_64 g(7);
  for (int k = 0; k < 100000; ++k) {
    const uint64_t v = g() >> (g() % 64);
    char s[24];
    const int n = std::snprintf(s, sizeof s, "%" PRIu64, v);
    ASSERT_EQ(digit_count(v), n) << v;
  }
}
