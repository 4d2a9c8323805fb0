// Complex matrices ("$ZA"): two value fields per column, "(" real part ","
// imaginary part ")", each part with its own field, sign and zero rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;
using cplx = std::complex<double>;

namespace {

// Element (i, j) of the 5 x 10 matrix: real part 1 - G/16, imaginary part
// G/16, with G = 5(j - 1) + i - 1; stored by columns.
std::vector<cplx> zdata() {
  std::vector<cplx> v;
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 5; ++i) {
      double g = 5 * (j - 1) + i - 1;
      v.emplace_back(1 - g / 16, g / 16);
    }
  return v;
}

TEST(MatrixComplex, FiveByTenWithFiveDigits) {
  const std::vector<cplx> z = zdata();
  lines got = tt::run({.line_len = 75}, "$D5$ZA", {.zmat = matrix_view<cplx>{z.data(), 5, 10}});
  ASSERT_EQ(got.size(), 24u);  // blocks of 3, 3, 3 and 1 columns
  const lines block1 = {
      "              Col  1                 Col  2                 Col  3         ",
      "Row 1 ( 1.0000E+0,0.0000E+0) ( 6.8750E-1,3.1250E-1) ( 3.7500E-1,6.2500E-1)",
      "Row 2 ( 9.3750E-1,6.2500E-2) ( 6.2500E-1,3.7500E-1) ( 3.1250E-1,6.8750E-1)",
      "Row 3 ( 8.7500E-1,1.2500E-1) ( 5.6250E-1,4.3750E-1) ( 2.5000E-1,7.5000E-1)",
      "Row 4 ( 8.1250E-1,1.8750E-1) ( 5.0000E-1,5.0000E-1) ( 1.8750E-1,8.1250E-1)",
      "Row 5 ( 7.5000E-1,2.5000E-1) ( 4.3750E-1,5.6250E-1) ( 1.2500E-1,8.7500E-1)",
  };
  EXPECT_EQ(lines(got.begin(), got.begin() + 6), block1);
  // The last block: column 10, G = 45 to 49.
  EXPECT_EQ(got[18], rep(' ', 14) + "Col 10" + rep(' ', 9));
  EXPECT_EQ(got[19], "Row 1 (-1.8125E+0,2.8125E+0)");
  EXPECT_EQ(got[23], "Row 5 (-2.0625E+0,3.0625E+0)");
}

// Each part has its own zero rule: without negatives a negative zero prints
// as a magnitude; a negative value in that part keeps the sign of its zeros.
TEST(MatrixComplex, ZeroRulesPerPart) {
  struct {
    const char* name;
    std::vector<cplx> z;
    std::string row;
  } cases[] = {
      // Real values 1 and 2: fixed 6.3; imaginary 0.5: fixed 6.4.
      {"negative zero imaginary part",
       {{1, -0.0}, {2, 0.5}},
       "Row 1 ( 1.000,0.0000) ( 2.000,0.5000)"},
      {"negative zero real part",
       {{-0.0, -0.0}, {2, 0.5}},
       "Row 1 ( 0.000,0.0000) ( 2.000,0.5000)"},
      {"negative imaginary part present",
       {{1, -0.0}, {2, -0.5}},
       "Row 1 ( 1.000,-.0000) ( 2.000,-.5000)"},
  };
  for (const auto& k : cases) {
    lines got = tt::run({.line_len = 75}, "$D4$ZA", {.zmat = matrix_view<cplx>{k.z.data(), 1, 2}});
    const std::string field = rep(' ', 5) + "Col 1" + rep(' ', 6);
    EXPECT_EQ(got, (lines{rep(' ', 6) + field + rep(' ', 5) + "Col 2" + rep(' ', 6), k.row}))
        << k.name;
  }
}

TEST(MatrixComplex, TransposedWithTextLabels) {
  const std::vector<cplx> z = {{1, 0.5}, {2, 0.5}};  // one column of two rows
  lines got = tt::run({.line_len = 75}, "$D4$ZA$T$O 2ab$O 1x$O",
                      {.zmat = matrix_view<cplx>{z.data(), 2, 1}});
  // Printed as one row of two columns.  The headings need only 3, so both
  // parts get fields of 5 (".5000" without its leading zero), the columns 14
  // with 6 blanks before each heading.
  const std::string field = rep(' ', 6) + "ab" + rep(' ', 6);
  EXPECT_EQ(got, (lines{rep(' ', 2) + field + field, "x (1.000,.5000) (2.000,.5000)"}));
}

TEST(MatrixComplex, MissingMatrixIsInputError2) {
  const tt::report_parts r = tt::read_report(tt::run({.line_len = 75, .lstop = 9}, "$ZA"));
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.text, "$ZA");
  EXPECT_EQ(r.detail, lines{"$Z used, but the call does not contain zmat"});
}

}  // namespace
