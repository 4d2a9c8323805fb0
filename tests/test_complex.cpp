// Complex output: $ZR with a field per part, the user complex format of $ZF
// (one spec or two) and $ZG, the complex vector $ZV, the letter dispatch,
// and the reports.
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

const double qnan = std::numeric_limits<double>::quiet_NaN();

// zdat(k) = (1 - (k-1)/16, (k-1)/16), k = 1 to 20.
std::vector<cplx> twenty() {
  std::vector<cplx> z;
  for (int k = 1; k <= 20; ++k) z.emplace_back(1 - (k - 1) / 16.0, (k - 1) / 16.0);
  return z;
}

}  // namespace

TEST(Complex, ZrChoosesAFieldPerPart) {
  const out_case cases[] = {
      {"digits 5", {75, 5, "$ZR $ZR", std::vector<cplx>{{1, 0}, {0.9375, 0.0625}}},
       {"(1.0000,0.) (.93750,.062500)"}},
      {"digits 4", {75, 4, "$ZR $ZR", std::vector<cplx>{{1e12, -7.3}, {7.36, 0}}},
       {"(1.000E+12,-7.300) (7.360,0.)"}},
      {"zeros of either sign", {75, 16, "$ZR", std::vector<cplx>{{0, -0.0}}}, {"(0.,0.)"}},
      {"NaN part", {75, 4, "$ZR", std::vector<cplx>{{qnan, 1}}}, {"(NaN,1.000)"}},
      {"text goes on after the number", {75, 4, "z=$ZR.", std::vector<cplx>{{-2.5, 0.5}}},
       {"z=(-2.500,.5000)."}},
  };
  for (const auto& tc : cases) check(tc);
}

TEST(Complex, VectorOfTwentyAtLineLength75) {
  const lines_t got = run({75, 5, "$ZV", twenty()});
  ASSERT_EQ(got.size(), 7u) << join(got);
  EXPECT_EQ(got.front(), " 1: ( 1.0000E+0,0.0000E+0) ( 9.3750E-1,6.2500E-2) ( 8.7500E-1,1.2500E-1)");
  EXPECT_EQ(got.back(), "19: (-1.2500E-1,1.1250E+0) (-1.8750E-1,1.1875E+0)");
  const char* labels[] = {" 1:", " 4:", " 7:", "10:", "13:", "16:", "19:"};
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k].substr(0, 3), labels[k]);
  // Element k = 17 has real part 0 among negatives: the field keeps its sign
  // position, and the zero prints without one.
  EXPECT_EQ(got[5], "16: ( 6.2500E-2,9.3750E-1) ( 0.0000E+0,1.0000E+0) (-6.2500E-2,1.0625E+0)");
}

TEST(Complex, VectorLayouts) {
  const out_case cases[] = {
      {"one element after text", {75, 2, "z=$ZV", std::vector<cplx>{{1.5, -2.5}}}, {"z= (1.5,-2.5)"}},
      {"an imaginary part zero throughout gets a two-digit exponent",
       {75, 5, "$ZV", std::vector<cplx>{{1, 0}, {2, -0.0}}},
       {"1: (1.0000,0.0000E+00) (2.0000,0.0000E+00)"}},
      {"labels from -1", {75, 2, "$ZV$O-1", std::vector<cplx>{{1.5, 2.5}}}, {"-1: (1.5,2.5)"}},
      {"empty", {75, 16, "z: $ZV", std::vector<cplx>{}}, {"z: Vector is empty."}},
      {"used up", {75, 2, "$ZR$ZV", std::vector<cplx>{{1.5, 2.5}}}, {"(1.5,2.5)Vector is empty."}},
  };
  for (const auto& tc : cases) check(tc);
}

TEST(Complex, Reports) {
  struct report_case {
    const char* name;
    input in;
    lines_t detail;
  };
  const std::vector<cplx> one = {{1, 2}};
  const report_case cases[] = {
      {"$ZR without zdat", {75, 16, "$ZR", {}}, {"$Z used, but the call does not contain zdat"}},
      {"$ZV without zdat", {75, 16, "$ZV", {}}, {"$Z used, but the call does not contain zdat"}},
      {"$ZR used up", {75, 16, "$ZR$ZR", one}, {"Requested data is above upper bound 1 of zdat"}},
      {"$ZG with no format", {75, 16, "$ZG", one}, {"$ZG (or F) used with no format defined"}},
      {"bad first letter", {75, 16, "$ZFX5.1", one},
       {"Format letter for $ZF must be 'F', 'E', or 'D'.  You have a X."}},
      {"A goes to the complex matrix", {75, 16, "$ZA", one}, {"$Z used, but the call does not contain zmat"}},
      {"bad letter after $Z", {75, 16, "$ZQ", one}, {"An R, F, G, V, or A, must follow $Z.  You have a Q."}},
      {"text ends after $Z", {75, 16, "ab$Z", one}, {"Attempt to access text past the end"}},
      {"text ends after $ZF", {75, 16, "$ZF", one}, {"Attempt to access text past the end"}},
      {"labelled line cannot hold one element", {40, -20, "$ZV", one},
       {"Current numbers require a line length of 50 but your line length is only 40.",
        "Increase the line length or decrease the number of digits."}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const lines_t got = run(tc.in, 4);
    EXPECT_TRUE(contains_in_order(got, tc.detail)) << join(got);
  }
}
