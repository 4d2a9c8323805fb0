// Complex output: $ZR with a field per part, the complex vector $ZV, the
// letter dispatch after $Z, the user complex format of $ZF (one spec or two)
// with $ZG, and the reports of each.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines_t = std::vector<std::string>;
using cplx = std::complex<double>;

namespace {

const double qnan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// zdat(k) = (1 - (k-1)/16, (k-1)/16), k = 1 to 20.
std::vector<cplx> twenty() {
  std::vector<cplx> z;
  // Sixteenths are exact in binary, so the expected digits carry no rounding from the inputs. The
  // real part falls to exactly 0 at k = 17 and is negative after it (k = 19 gives (-0.125,
  // 1.125)), while the imaginary part never goes below 0. The vector test relies on that mix of
  // signs.
  for (int k = 1; k <= 20; ++k) z.emplace_back(1 - (k - 1) / 16.0, (k - 1) / 16.0);
  return z;
}

}  // namespace

// Each part gets its notation and width from its own value: 1e12 turns scientific while its
// partner -7.3 stays fixed. The digits are significant digits, so with 5 of them 0.0625 prints as
// .062500, where the zero after the point does not count. A zero prints as "0." whatever the
// number of digits, and a minus sign on it is dropped.
TEST(Complex, ZrChoosesAFieldPerPart) {
  const tt::output_case cases[] = {
      {"digits 5",
       {.rec = {.line_len = 75, .fpprec = 5},
        .text = "$ZR $ZR",
        .zdat = std::vector<cplx>{{1, 0}, {0.9375, 0.0625}}},
       {"(1.0000,0.) (.93750,.062500)"}},
      {"digits 4",
       {.rec = {.line_len = 75, .fpprec = 4},
        .text = "$ZR $ZR",
        .zdat = std::vector<cplx>{{1e12, -7.3}, {7.36, 0}}},
       {"(1.000E+12,-7.300) (7.360,0.)"}},
      {"zeros of either sign",
       {.rec = {.line_len = 75}, .text = "$ZR", .zdat = std::vector<cplx>{{0, -0.0}}},
       {"(0.,0.)"}},
      {"NaN part",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "$ZR", .zdat = std::vector<cplx>{{qnan, 1}}},
       {"(NaN,1.000)"}},
      {"text goes on after the number",
       {.rec = {.line_len = 75, .fpprec = 4},
        .text = "z=$ZR.",
        .zdat = std::vector<cplx>{{-2.5, 0.5}}},
       {"z=(-2.500,.5000)."}},
      // Each part on its own: +Inf in a scientific field of 9, -Inf in one
      // of 10; a NaN part is "NaN".
      {"parts that are not finite",
       {.rec = {.line_len = 75},
        .text = "$D4$ZR $ZR$N",
        .zdat = std::vector<cplx>{{inf, -inf}, {qnan, 0.0}}},
       {"( Infinity, -Infinity) (NaN,0.)"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

// All elements share one layout. The real field is 10 wide because some real parts are negative,
// the imaginary field 9 because none are. An element thus takes 23 characters with its leading
// blank, and a 3-character label plus three elements makes 72. A fourth would make 95 and pass 75,
// so twenty elements need seven lines, the last holding two.
TEST(Complex, VectorOfTwentyAtLineLength75) {
  const lines_t got =
      tt::run({.rec = {.line_len = 75, .fpprec = 5}, .text = "$ZV", .zdat = twenty()});
  // This must stop the test on failure: the checks below index got[5] and step through labels,
  // which has exactly seven entries.
  ASSERT_EQ(got.size(), 7u) << tt::join(got);
  EXPECT_EQ(got.front(),
            " 1: ( 1.0000E+0,0.0000E+0) ( 9.3750E-1,6.2500E-2) ( 8.7500E-1,1.2500E-1)");
  EXPECT_EQ(got.back(), "19: (-1.2500E-1,1.1250E+0) (-1.8750E-1,1.1875E+0)");
  const char* labels[] = {" 1:", " 4:", " 7:", "10:", "13:", "16:", "19:"};
  // Line k (from 0) starts at element 3k + 1, so k = 6 gives 19. Labels are padded to two digits,
  // which is why the first three characters are enough.
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].substr(0, 3), labels[k]);
  // Element k = 17 has real part 0 among negatives: the field keeps its sign
  // position, and the zero prints without one.
  EXPECT_EQ(got[5], "16: ( 6.2500E-2,9.3750E-1) ( 0.0000E+0,1.0000E+0) (-6.2500E-2,1.0625E+0)");
}

// A lone element prints without a label unless $O sets the starting index. An empty vector is
// ordinary output, not a fault, and so is one that an earlier $ZR has used up: $ZV prints what
// remains, here nothing. $ZR in the same position is reported as a fault, as the next test shows.
TEST(Complex, VectorsAfterTextWithLabelsAndWhenEmpty) {
  const tt::output_case cases[] = {
      {"one element after text",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "z=$ZV",
        .zdat = std::vector<cplx>{{1.5, -2.5}}},
       {"z= (1.5,-2.5)"}},
      {"an imaginary part zero throughout gets a two-digit exponent",
       {.rec = {.line_len = 75, .fpprec = 5},
        .text = "$ZV",
        .zdat = std::vector<cplx>{{1, 0}, {2, -0.0}}},
       {"1: (1.0000,0.0000E+00) (2.0000,0.0000E+00)"}},
      {"labels from -1",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$ZV$O-1",
        .zdat = std::vector<cplx>{{1.5, 2.5}}},
       {"-1: (1.5,2.5)"}},
      {"empty",
       {.rec = {.line_len = 75}, .text = "z: $ZV", .zdat = std::vector<cplx>{}},
       {"z: Vector is empty."}},
      {"used up",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$ZR$ZV",
        .zdat = std::vector<cplx>{{1.5, 2.5}}},
       {"(1.5,2.5)Vector is empty."}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

TEST(Complex, FaultsAreReportedWithTheirDetail) {
  // One element lets a first request succeed and a second fail: in "$ZR$ZR" the second asks for
  // element 2, above the upper bound 1. Passing it in the other rows keeps a missing zdat from
  // being the fault reported.
  const std::vector<cplx> one = {{1, 2}};
  const tt::report_case cases[] = {
      {"$ZR without zdat",
       {.rec = {.line_len = 75}, .text = "$ZR"},
       {"$Z used, but the call does not contain zdat"}},
      {"$ZV without zdat",
       {.rec = {.line_len = 75}, .text = "$ZV"},
       {"$Z used, but the call does not contain zdat"}},
      {"$ZR used up",
       {.rec = {.line_len = 75}, .text = "$ZR$ZR", .zdat = one},
       {"Requested data is above upper bound 1 of zdat"}},
      {"$ZG with no format",
       {.rec = {.line_len = 75}, .text = "$ZG", .zdat = one},
       {"$ZG (or F) used with no format defined"}},
      {"bad first letter",
       {.rec = {.line_len = 75}, .text = "$ZFX5.1", .zdat = one},
       {"Format letter for $ZF must be 'F', 'E', or 'D'.  You have a X."}},
      {"A goes to the complex matrix",
       {.rec = {.line_len = 75}, .text = "$ZA", .zdat = one},
       {"$Z used, but the call does not contain zmat"}},
      {"bad letter after $Z",
       {.rec = {.line_len = 75}, .text = "$ZQ", .zdat = one},
       {"An R, F, G, V, or A, must follow $Z.  You have a Q."}},
      {"text ends after $Z",
       {.rec = {.line_len = 75}, .text = "ab$Z", .zdat = one},
       {"Attempt to access text past the end"}},
      {"text ends after $ZF",
       {.rec = {.line_len = 75}, .text = "$ZF", .zdat = one},
       {"Attempt to access text past the end"}},
      {"labelled line cannot hold one element",
       {.rec = {.line_len = 40, .fpprec = -20}, .text = "$ZV", .zdat = one},
       {"Current numbers require a line length of 50 but your line length is only 40.",
        "Increase the line length or decrease the number of digits."}},
  };
  for (const auto& tc : cases) tt::check_report(tc);
}

// $ZF reads its format, prints one element with it and leaves the format for $ZG, which takes the
// next element. A single spec serves both parts; after a comma the second serves the imaginary
// part. Widths are kept exactly, so 1.000E+12 gets a blank in E10.3 and none in E9.3. Unlike $ZR,
// a negative zero keeps its sign. In the last row 30 characters of text plus a 23-character number
// would pass 40, so the whole number moves to the next line.
TEST(ComplexUserFormat, OneSpecOrTwoAndZgReusingIt) {
  const std::vector<cplx> big = {{1e12, -7.3}};
  const tt::output_case cases[] = {
      {"one spec for both parts",
       {.rec = {.line_len = 75}, .text = "$ZFE10.3", .zdat = big},
       {"( 1.000E+12,-7.300E+00)"}},
      {"two specs",
       {.rec = {.line_len = 75}, .text = "$ZFE9.3,E10.3", .zdat = big},
       {"(1.000E+12,-7.300E+00)"}},
      {"D spec with digits 4",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "$ZFD", .zdat = std::vector<cplx>{{1, -2}}},
       {"(  1.0000E+00, -2.0000E+00)"}},
      {"text resumes after the spec; $ZG reuses the format",
       {.rec = {.line_len = 75},
        .text = "$ZFF5.1 and $ZG",
        .zdat = std::vector<cplx>{{1, -2}, {3.25, 40}}},
       {"(  1.0, -2.0) and (  3.2, 40.0)"}},
      {"signs kept, negative zero included",
       {.rec = {.line_len = 75}, .text = "$ZFF4.1", .zdat = std::vector<cplx>{{-0.0, 0}}},
       {"(-0.0, 0.0)"}},
      {"fixed and scientific mixed",
       {.rec = {.line_len = 75},
        .text = "$ZFF6.2,E9.2",
        .zdat = std::vector<cplx>{{-3.14159, 0.5}}},
       {"( -3.14, 5.00E-01)"}},
      {"a number that would pass the line length starts a new line",
       {.rec = {.line_len = 40}, .text = tt::rep('x', 30) + "$ZFE10.3", .zdat = big},
       {tt::rep('x', 30), "( 1.000E+12,-7.300E+00)"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

TEST(ComplexUserFormat, LongSpecsNeverOverrun) {
  // Width-and-digit texts (14 and 15 characters) far longer than the fixed
  // space of the format text: the fields are held as values and print as
  // their rules say.
  const lines_t got = tt::run({.rec = {.line_len = 75},
                               .text = "$ZFF0000020.0000010,E0000025.00000015",
                               .zdat = std::vector<cplx>{{1.5, -2.5}}});
  // Leading zeros do not change the values: the fields are F20.10 and E25.15. 1.5000000000 has 12
  // characters and gets 8 blanks; -2.500000000000000E+00 has 22 and gets 3.
  EXPECT_EQ(got, (lines_t{"(        1.5000000000,   -2.500000000000000E+00)"})) << tt::join(got);
}

// A comma directly after a spec cannot be plain text: in "E10.3,xyz" the x is taken as the next
// format letter. The blank after "F5" gives the parser a character where the point belongs, so the
// row tests a malformed spec and not text that ends too soon.
TEST(ComplexUserFormat, FaultsOfTheSpecsAreReported) {
  const std::vector<cplx> one = {{1, 2}};
  const tt::report_case cases[] = {
      {"$ZG without zdat",
       {.rec = {.line_len = 75}, .text = "$ZFF5.1"},
       {"$Z used, but the call does not contain zdat"}},
      {"$ZG used up",
       {.rec = {.line_len = 75}, .text = "$ZFF5.1$ZG", .zdat = one},
       {"Requested data is above upper bound 1 of zdat"}},
      {"the comma always opens a second spec",
       {.rec = {.line_len = 75}, .text = "$ZFE10.3,xyz", .zdat = one},
       {"Format letter for $ZF must be 'F', 'E', or 'D'.  You have a x."}},
      {"width below 1",
       {.rec = {.line_len = 75}, .text = "$ZFF0.1", .zdat = one},
       {"Field width for a format statement must be > 0"}},
      {"spec without a point",
       {.rec = {.line_len = 75}, .text = "$ZFF5 ", .zdat = one},
       {"Problem with text of user format."}},
  };
  for (const auto& tc : cases) tt::check_report(tc);
}
