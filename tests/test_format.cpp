// The automatic choice of a field: the field chosen for a value (or range of
// values) and the text the value then takes in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fields_reference.hpp"
#include "numbers/fields.hpp"

using namespace tably_d_m;

namespace {

using fields_reference::ours;  // the text put_real writes for x in the field

// One value: rmax = rmin = |x|, neg from its sign, as $R asks.
field choose(double x, int32_t kdf, int32_t iwmin = 0) {
  return get_format(std::fabs(x), std::fabs(x), x < 0 ? 1 : 0, iwmin, kdf);
}

struct single_case {
  int32_t kdf;
  double x;
  fkind kind;
  int32_t w, d;
  const char* text;
};

}  // namespace

TEST(GetFormat, SingleValues) {
  const single_case cases[] = {
      // four significant digits
      {4, 3.14159, fkind::fixed, 5, 3, "3.142"},
      {4, -9.4, fkind::fixed, 6, 3, "-9.400"},
      {4, 123456.0, fkind::shortexp, 8, 3, "1.235E+5"},
      {4, 1e12, fkind::sci, 9, 3, "1.000E+12"},
      {4, 0.001, fkind::shortexp, 8, 3, "1.000E-3"},
      // the close-call test reserves a position rounding may or may not use
      {4, 9.994, fkind::fixed, 5, 3, "9.994"},
      {4, 9.9996, fkind::fixed, 6, 3, "10.000"},
      {4, 0.99994999, fkind::fixed, 6, 4, "0.9999"},
      {4, 0.999999999999999, fkind::fixed, 6, 4, "1.0000"},
      {4, 9.99949999, fkind::fixed, 6, 3, " 9.999"},
      // an exact power of ten below 1 counts one decade lower
      {4, 0.1, fkind::fixed, 7, 5, "0.10000"},
      {4, 0.2, fkind::fixed, 5, 4, ".2000"},
      {5, 0.9375, fkind::fixed, 6, 5, ".93750"},
      {5, 0.0625, fkind::fixed, 7, 6, ".062500"},
      // sixteen digits, the default
      {16, 3.14159, fkind::fixed, 17, 15, "3.141590000000000"},
      {16, 1e-20, fkind::sci, 21, 15, "9.999999999999999E-21"},
      // eight digits, the six-value example
      {8, 17.123456789, fkind::fixed, 9, 6, "17.123457"},
      {8, -0.17123456789, fkind::fixed, 10, 8, "-.17123457"},
      {8, 4123456.789, fkind::shortexp, 12, 7, "4.1234568E+6"},
      {8, 0.0003123456789, fkind::shortexp, 12, 7, "3.1234568E-4"},
      // digits after the point
      {-4, 17.123456789, fkind::fixed, 7, 4, "17.1235"},
      {-4, -0.17123456789, fkind::fixed, 7, 4, "-0.1712"},
      {-4, 4123456.789, fkind::fixed, 12, 4, "4123456.7890"},
      {-4, 0.0003123456789, fkind::fixed, 5, 4, ".0003"},
      {-2, 3.14159, fkind::fixed, 4, 2, "3.14"},
      {0, 3.0, fkind::fixed, 2, 0, "3."},
      {0, 3.7, fkind::fixed, 3, 0, " 4."},
      {-3, 0.05, fkind::fixed, 4, 3, ".050"},
      {-3, 0.5, fkind::fixed, 5, 3, "0.500"},
  };
  for (const auto& c : cases) {
    field f = choose(c.x, c.kdf);
    EXPECT_EQ(int(f.kind), int(c.kind)) << "kdf " << c.kdf << " x " << c.x;
    EXPECT_EQ(f.w, c.w) << "kdf " << c.kdf << " x " << c.x;
    EXPECT_EQ(f.d, c.d) << "kdf " << c.kdf << " x " << c.x;
    EXPECT_EQ(ours(f, c.x), c.text) << "kdf " << c.kdf << " x " << c.x;
  }
}

struct range_case {
  double rmax, rmin;
  int32_t neg, iwmin, kdf;
  fkind kind;
  int32_t w, d;
};

TEST(GetFormat, RangesAndSpecialInputs) {
  const double huge = huge_real;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan_v = std::numeric_limits<double>::quiet_NaN();
  const range_case cases[] = {
      // two decades around 1 still fit a fixed field: 50 -> "50.0000"
      {50.0, 0.5, 0, 0, 4, fkind::fixed, 7, 4},
      // four decades do not
      {100.0, 0.01, 0, 0, 4, fkind::shortexp, 8, 3},
      {100.0, 0.01, 1, 0, 4, fkind::shortexp, 9, 3},
      // a two-digit exponent at either end
      {1e5, 1e-12, 0, 0, 4, fkind::sci, 9, 3},
      {1e12, 1.0, 1, 0, 4, fkind::sci, 10, 3},
      // the caller's minimum width
      {3.14159, 3.14159, 0, 10, 4, fkind::fixed, 10, 3},
      {123456.0, 123456.0, 0, 11, 4, fkind::shortexp, 11, 3},
      {1e12, 1e12, 0, 11, 4, fkind::sci, 12, 3},
      {3.0, 3.0, 0, 6, 0, fkind::fixed, 6, 0},
      // no nonzero value: rmax 0 and rmin HUGE count as HUGE
      {0.0, huge, 0, 0, 4, fkind::sci, 9, 3},
      // a matrix of zeros: rmax 5000, rmin 0 gives a two-digit exponent
      {5000.0, 0.0, 0, 0, 4, fkind::sci, 9, 3},
      {5000.0, 0.0, 0, 0, 16, fkind::sci, 21, 15},
      // infinities and NaNs count as HUGE
      {inf, 1.0, 0, 0, 4, fkind::sci, 9, 3},
      {nan_v, 1.0, 0, 0, 4, fkind::sci, 9, 3},
      {1.0, nan_v, 0, 0, 4, fkind::fixed, 5, 3},
      // rmax below rmin: both HUGE
      {1.0, 2.0, 0, 0, 4, fkind::sci, 9, 3},
      // a digits setting above 16 is used as 16
      {3.14159, 3.14159, 0, 0, 17, fkind::fixed, 17, 15},
      {1e-20, 1e-20, 0, 0, 400, fkind::sci, 21, 15},
      // one digit: rndup(1) = 0.95
      {8.0, 8.0, 0, 0, 1, fkind::fixed, 2, 0},
      {9.4, 9.4, 0, 0, 1, fkind::fixed, 3, 0},
      {9.6, 9.6, 0, 0, 1, fkind::fixed, 3, 0},
  };
  for (const auto& c : cases) {
    field f = get_format(c.rmax, c.rmin, c.neg, c.iwmin, c.kdf);
    EXPECT_EQ(int(f.kind), int(c.kind)) << c.rmax << " " << c.rmin << " kdf " << c.kdf;
    EXPECT_EQ(f.w, c.w) << c.rmax << " " << c.rmin << " kdf " << c.kdf;
    EXPECT_EQ(f.d, c.d) << c.rmax << " " << c.rmin << " kdf " << c.kdf;
  }
}

// Widths never pass max_field, however many digits after the point are
// asked for or however large the value, and odd inputs stay defined.
TEST(GetFormat, WidthsStayWithinTheBuffer) {
  field f = choose(1e300, -4);
  EXPECT_EQ(int(f.kind), int(fkind::fixed));
  EXPECT_EQ(f.w, max_field);
  EXPECT_EQ(ours(f, 1e300), std::string(max_field, '*'));

  f = choose(3.0, -1000);
  EXPECT_LE(f.w, max_field);
  EXPECT_EQ(ours(f, 3.0), std::string(static_cast<std::size_t>(f.w), '*'));

  f = choose(3.0, std::numeric_limits<int32_t>::min());
  EXPECT_LE(f.w, max_field);

  f = get_format(huge_real, huge_real, 1, 0, -4);
  EXPECT_EQ(f.w, max_field);

  // Magnitudes that are not positive have no logarithm.
  f = get_format(0.0, 0.0, 0, 0, 4);
  EXPECT_EQ(int(f.kind), int(fkind::sci));
  f = get_format(-5.0, -5.0, 0, 0, 4);
  EXPECT_EQ(int(f.kind), int(fkind::sci));
}

TEST(GetFormati, Widths) {
  struct ic {
    int64_t maxv;
    int32_t neg, iwmin, iw, want;
  };
  const ic cases[] = {
      {0, 0, 0, 1, 1},          {9, 0, 0, 1, 1},         {10, 0, 0, 1, 2},
      {8922, 0, 0, 1, 4},       {17, 1, 0, 1, 3},        {17, 1, 0, 2, 4},
      {17, 0, 6, 1, 6},         {999999, 1, 3, 1, 7},
      {2147483648LL, 1, 0, 1, 11},  // the most negative 32-bit integer
      {std::numeric_limits<int64_t>::max(), 0, 0, 1, 19},
  };
  for (const auto& c : cases) {
    field f = get_formati(c.maxv, c.neg, c.iwmin, c.iw);
    EXPECT_EQ(int(f.kind), int(fkind::integer));
    EXPECT_EQ(f.w, c.want) << "maxv " << c.maxv;
  }
}
