// The user complex format: $ZF with one spec or two, $ZG, and the reports
// of their specs.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include <tably/tably.hpp>

#include "complex_fixture.hpp"

using namespace tably_d_m;
using namespace complex_fixture;
using lines_t = std::vector<std::string>;
using cplx = std::complex<double>;

namespace {

}  // namespace

// The inputs are filled by position: line length, digits, text, zdat. The first two are plain
// integers side by side, so a swap would not be noticed by the compiler but would change where
// lines break and how many digits $ZFD prints.
TEST(ComplexUser, UserFormats) {
  const std::vector<cplx> big = {{1e12, -7.3}};
  const out_case cases[] = {
      {"one spec for both parts", {75, 16, "$ZFE10.3", big}, {"( 1.000E+12,-7.300E+00)"}},
      {"two specs", {75, 16, "$ZFE9.3,E10.3", big}, {"(1.000E+12,-7.300E+00)"}},
      {"D spec with digits 4", {75, 4, "$ZFD", std::vector<cplx>{{1, -2}}},
       {"(  1.0000E+00, -2.0000E+00)"}},
      {"text resumes after the spec; $ZG reuses the format",
       {75, 16, "$ZFF5.1 and $ZG", std::vector<cplx>{{1, -2}, {3.25, 40}}},
       {"(  1.0, -2.0) and (  3.2, 40.0)"}},
      {"signs kept, negative zero included", {75, 16, "$ZFF4.1", std::vector<cplx>{{-0.0, 0}}},
       {"(-0.0, 0.0)"}},
      {"fixed and scientific mixed", {75, 16, "$ZFF6.2,E9.2", std::vector<cplx>{{-3.14159, 0.5}}},
       {"( -3.14, 5.00E-01)"}},
      {"a number that would pass the line length starts a new line",
       {40, 16, tt::rep('x', 30) + "$ZFE10.3", big},
       {tt::rep('x', 30), "( 1.000E+12,-7.300E+00)"}},
  };
  for (const auto& tc : cases) check(tc);
}

TEST(ComplexUser, LongSpecsNeverOverrun) {
  // Width-and-digit texts (14 and 15 characters) far longer than the fixed
  // space of the format text: the fields are held as values and print as
  // their rules say.
  const lines_t got = run({75, 16, "$ZFF0000020.0000010,E0000025.00000015", std::vector<cplx>{{1.5, -2.5}}});
  // Each field fills its full width, 20 and 25 characters, which shows that the zeros in front of
  // the numbers are skipped and that none of the digits after them are lost.
  EXPECT_EQ(got, (lines_t{"(        1.5000000000,   -2.500000000000000E+00)"})) << join(got);
}

TEST(ComplexUser, Reports) {
  struct report_case {
    const char* name;
    input in;
    // These lines must turn up in the output in this order; other lines may stand around them.
    lines_t detail;
  };
  const std::vector<cplx> one = {{1, 2}};
  // The {} in the first case leaves zdat out altogether. It does not stand for an empty vector,
  // and the expected message depends on that.
  const report_case cases[] = {
      {"$ZG without zdat", {75, 16, "$ZFF5.1", {}}, {"$Z used, but the call does not contain zdat"}},
      {"$ZG used up", {75, 16, "$ZFF5.1$ZG", one}, {"Requested data is above upper bound 1 of zdat"}},
      {"the comma always opens a second spec", {75, 16, "$ZFE10.3,xyz", one},
       {"Format letter for $ZF must be 'F', 'E', or 'D'.  You have a x."}},
      {"width below 1", {75, 16, "$ZFF0.1", one}, {"Field width for a format statement must be > 0"}},
      {"spec without a point", {75, 16, "$ZFF5 ", one}, {"Problem with text of user format."}},
  };
  for (const auto& tc : cases) {
    // All cases share one test, so the trace puts the name of the case into a failure message.
    // EXPECT_TRUE lets the loop go on to the remaining cases after a failure.
    SCOPED_TRACE(tc.name);
    const lines_t got = run(tc.in, 4);
    EXPECT_TRUE(contains_in_order(got, tc.detail)) << join(got);
  }
}
