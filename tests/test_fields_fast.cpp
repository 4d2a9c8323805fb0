// The library's own decimal conversion against the field rules written with
// std::to_chars alone (fields_reference.hpp): the same bytes for every
// value, width and digit count.  A sample runs here; bench/diff_full.cpp
// runs the same sequence over 10^9 values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fields_reference.hpp"
#include "numbers/fields.hpp"

using namespace tably_d_m;
namespace ref = fields_reference;

namespace {

std::string describe(const field& f, double x) {
  char b[64];
  std::snprintf(b, sizeof b, "%a (%.17g)", x, x);
  return std::string("kind ") + std::to_string(int(f.kind)) + " w " + std::to_string(f.w) + " d " +
         std::to_string(f.d) + " m " + std::to_string(f.m) + " x " + b;
}

// Values at the edges of the exact conversion: ties at every count of
// decimals (o / 2^(d + 1) with o odd), carries into the next decade,
// powers of ten and their neighbours, and the ends of the range.
std::vector<double> edge_values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           9223372036854775808.0,
                           18446744073709551616.0,
                           1e19,
                           1.8446744073709550e19};
  for (int d = 0; d <= 28; ++d) {
    for (double o : {1.0, 3.0, 5.0, 7.0, 9007199254740991.0, 4503599627370497.0}) {
      const double t = std::ldexp(o, -(d + 1));
      v.insert(v.end(), {t, -t, std::nextafter(t, 0.0), std::nextafter(t, 1.0e300)});
    }
  }
  for (int j = -30; j <= 30; ++j) {
    const double p = std::pow(10.0, j);
    for (double x = p, k = 0; k < 3; ++k) {
      v.insert(v.end(), {x, -x});
      x = std::nextafter(x, 0.0);
    }
    v.push_back(std::nextafter(p, 1.0e300));
  }
  for (double c :
       {9.5, 99.5, 9.95, 99.95, 9.995, 0.9995, 9.9995, 0.099995, 999999.5, 9.9999999999999995})
    v.insert(v.end(), {c, -c, std::nextafter(c, 0.0), std::nextafter(c, 100.0)});
  return v;
}

}  // namespace

// The values of the full run's sequence, each in its five fields.
TEST(FastConversion, SequenceAgainstToChars) {
  for (uint64_t i = 0; i < 300000; ++i) {
    const ref::diff_case c = ref::diff_case_at(i);
    field fs[5];
    const int nf = ref::fields_of(i, c, fs);
    for (int k = 0; k < nf; ++k)
      ASSERT_EQ(ref::ours(fs[k], c.x), ref::real(fs[k], c.x))
          << "case " << i << ": " << describe(fs[k], c.x);
  }
}

// Every width and every digit count, for the values where a conversion
// most easily goes wrong.
TEST(FastConversion, EdgeValuesInEveryField) {
  for (double x : edge_values()) {
    for (int w = 0; w <= 48; ++w) {
      for (int d = 0; d <= 28; ++d) {
        const field fx{fkind::fixed, w, d, 0};
        ASSERT_EQ(ref::ours(fx, x), ref::real(fx, x)) << describe(fx, x);
        if (d <= 19) {
          for (fkind k : {fkind::sci, fkind::shortexp}) {
            const field fe{k, w, d, 0};
            ASSERT_EQ(ref::ours(fe, x), ref::real(fe, x)) << describe(fe, x);
          }
        }
        if (d <= 22) {
          const field fi{fkind::integer, w, 0, d};
          ASSERT_EQ(ref::ours(fi, x), ref::real(fi, x)) << describe(fi, x);
        }
      }
    }
  }
}

// Worked by hand: 2^-28 = 0.0000000037252902984619140625 has 28 decimals,
// so at 27 it is a tie (the even 2 stays), at 26 it rounds down; 2^63 and
// 10^19 fit 64-bit digits, 2^64 does not; 9 + 2047/2048 = 9.99951171875
// carries into the next decade at three decimals; 99950 is a tie at three
// significant digits whose odd 9 goes up and carries; 2^51 + 0.5 and
// 2^51 + 1.5 are ties to whole numbers.
TEST(FastConversion, WorkedEdges) {
  struct wc {
    fkind kind;
    int w, d;
    double x;
    const char* text;
  };
  const double two_m28 = std::ldexp(1.0, -28);
  const wc cases[] = {
      {fkind::fixed, 29, 27, two_m28, "0.000000003725290298461914062"},
      {fkind::fixed, 29, 27, -two_m28, "-.000000003725290298461914062"},
      {fkind::fixed, 28, 26, two_m28, "0.00000000372529029846191406"},
      {fkind::fixed, 31, 28, two_m28, " 0.0000000037252902984619140625"},
      {fkind::sci, 23, 17, two_m28, "3.72529029846191406E-09"},
      {fkind::sci, 22, 16, two_m28, "3.7252902984619141E-09"},
      {fkind::fixed, 20, 0, 9223372036854775808.0, "9223372036854775808."},
      {fkind::fixed, 21, 1, 9223372036854775808.0, "9223372036854775808.0"},
      {fkind::fixed, 21, 0, 1e19, "10000000000000000000."},
      {fkind::fixed, 21, 0, 18446744073709551616.0, "18446744073709551616."},
      {fkind::sci, 9, 3, 9.99951171875, "1.000E+01"},
      {fkind::fixed, 6, 3, 9.99951171875, "10.000"},
      {fkind::sci, 8, 1, 1.125, " 1.1E+00"},
      {fkind::sci, 8, 2, 1.125, "1.12E+00"},
      {fkind::sci, 8, 2, 1.375, "1.38E+00"},
      {fkind::sci, 6, 0, 2.5, "2.E+00"},
      {fkind::sci, 6, 0, 3.5, "4.E+00"},
      {fkind::shortexp, 8, 2, 99950.0, " 1.00E+5"},
      {fkind::shortexp, 8, 2, 9999500000.0, "********"},
      {fkind::sci, 9, 2, 9999500000.0, " 1.00E+10"},
      {fkind::integer, 20, 0, 2251799813685248.5, "    2251799813685248"},
      {fkind::integer, 20, 0, 2251799813685249.5, "    2251799813685250"},
  };
  for (const auto& c : cases) {
    const field f{c.kind, c.w, c.d, 0};
    EXPECT_EQ(ref::ours(f, c.x), c.text) << describe(f, c.x);
  }
}

// Integers at every digit count: each power of ten, its neighbours, both
// signs and the ends of the 64-bit range, in every width and zero padding.
TEST(FastConversion, IntegersAtEveryDigitCount) {
  std::vector<int64_t> vals = {0,
                               std::numeric_limits<int64_t>::min(),
                               std::numeric_limits<int64_t>::max(),
                               -2147483647 - 1,
                               2147483647,
                               4294967295,
                               4294967296};
  for (int64_t p = 1, k = 0; k <= 18; ++k) {
    for (int64_t v : {p - 1, p, p + 1}) vals.insert(vals.end(), {v, -v});
    if (k < 18) p *= 10;
  }
  for (int64_t v : vals) {
    for (int w = 0; w <= 24; ++w) {
      for (int m = 0; m <= 22; ++m) {
        const field f{fkind::integer, w, 0, m};
        ASSERT_EQ(ref::ours_int(f, v), ref::integer(f, v)) << "v " << v << " w " << w << " m " << m;
      }
    }
  }
}

// A run of fields (a matrix row, a vector line) holds exactly what the
// single fields hold side by side, each after its lead blanks, and nothing
// is written outside it: every kind and narrow widths (asterisks), strides
// of a row of a column-major matrix, magnitudes, non-finite values.
TEST(FastConversion, RunsHoldWhatSingleFieldsHold) {
  std::vector<double> xs;
  for (uint64_t i = 0; i < 64; ++i) xs.push_back(ref::diff_case_at(i * 7 + 3).x);
  xs.insert(xs.end(), {std::numeric_limits<double>::quiet_NaN(),
                       -std::numeric_limits<double>::infinity(), -0.0, -1.5, 123456.0});
  std::vector<int32_t> is;
  for (double x : xs) is.push_back(static_cast<int32_t>(std::fmod(x, 2147483647.0)));
  is.insert(is.end(), {0, -2147483647 - 1, 2147483647, -7});

  const field fields[] = {
      {fkind::fixed, 9, 5, 0},   {fkind::fixed, 20, 15, 0},   {fkind::fixed, 4, 2, 0},
      {fkind::sci, 12, 5, 0},    {fkind::shortexp, 10, 4, 0}, {fkind::shortexp, 6, 3, 0},
      {fkind::integer, 7, 0, 3}, {fkind::fixed, 300, 2, 0},   {fkind::fixed, -3, 1, 0}};
  char out[4096], want[4096];
  for (const field& f : fields) {
    for (int32_t lead : {0, 1, 2}) {
      for (std::ptrdiff_t stride : {1, 3}) {
        for (bool mags : {false, true}) {
          for (int32_t count = 0; count <= 7; ++count) {
            for (std::size_t from = 0; from + static_cast<std::size_t>(stride * count) <= xs.size();
                 from += 11) {
              std::memset(out, '#', sizeof out);
              int32_t len = 0;
              for (int32_t j = 0; j < count; ++j) {
                const double x = xs[from + static_cast<std::size_t>(j * stride)];
                std::memset(want + len, ' ', static_cast<std::size_t>(lead));
                len += lead + put_real(want + len + lead, f, mags ? std::fabs(x) : x);
              }
              ASSERT_EQ(put_real_run(out + 8, f, lead, xs.data() + from, stride, count, mags), len);
              ASSERT_EQ(std::string(out + 8, static_cast<std::size_t>(len)),
                        std::string(want, static_cast<std::size_t>(len)))
                  << "kind " << int(f.kind) << " w " << f.w << " lead " << lead << " stride "
                  << stride << " count " << count << " from " << from;
              ASSERT_EQ(std::string(out, 8), std::string(8, '#'));
              ASSERT_EQ(out[8 + len], '#');
            }
          }
        }
      }
    }
  }
  for (int32_t w : {0, 1, 3, 9, 11, 12}) {
    for (int32_t m : {0, 4}) {
      const field f{fkind::integer, w, 0, m};
      for (int32_t lead : {0, 1}) {
        for (int32_t count = 0; count <= 5; ++count) {
          for (std::size_t from = 0; from + static_cast<std::size_t>(2 * count) <= is.size();
               from += 5) {
            std::memset(out, '#', sizeof out);
            int32_t len = 0;
            for (int32_t j = 0; j < count; ++j) {
              std::memset(want + len, ' ', static_cast<std::size_t>(lead));
              len +=
                  lead + put_int(want + len + lead, f, is[from + static_cast<std::size_t>(2 * j)]);
            }
            ASSERT_EQ(put_int_run(out + 8, f, lead, is.data() + from, 2, count), len);
            ASSERT_EQ(std::string(out + 8, static_cast<std::size_t>(len)),
                      std::string(want, static_cast<std::size_t>(len)))
                << "w " << w << " m " << m << " lead " << lead << " count " << count << " from "
                << from;
            ASSERT_EQ(std::string(out, 8), std::string(8, '#'));
            ASSERT_EQ(out[8 + len], '#');
          }
        }
      }
    }
  }
}
