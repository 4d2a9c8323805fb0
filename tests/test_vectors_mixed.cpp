// Vectors and sparse columns after the scalar directives of the same text:
// the data cursors they share, the labels that count every element consumed
// before, and pending text built by $X.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include <tably/tably.hpp>

using namespace tably_d_m;
using lines_t = std::vector<std::string>;
using tt::contains_in_order;
using tt::join;

namespace {

struct input {
  int line_len = 75;
  int digits = 16;  // fpprec, so kdf from the first call on
  std::string text;
  std::optional<std::vector<int32_t>> i;
  std::optional<std::vector<double>> r;
  std::optional<std::vector<int32_t>> ix;
};

lines_t run(const input& in) {
  tt::capture cap;
  tably_ty e;
  e.line_len = in.line_len;
  e.fpprec = in.digits;
  tably_data d;
  if (in.i) d.idat = std::span<const int32_t>(*in.i);
  if (in.r) d.rdat = std::span<const double>(*in.r);
  if (in.ix) d.ix = std::span<const int32_t>(*in.ix);
  tably(e, in.text, d);
  return cap.lines();
}

const std::vector<int32_t> idat16 = {0, 0, 17, -17, 8922, -8922, 7, 123, 5, -12, 16, -26, 13, 267, 48, 9};
const std::vector<int32_t> rows = {3, 9, 23, 40};
const std::vector<double> vals = {7.46, 0.946, 1.78, -9.4};

}  // namespace

TEST(VectorsMixed, CursorsSharedWithScalars) {
  struct mixed_case {
    const char* name;
    input in;
    lines_t want;
  };
  const std::string pre = "preamble+short line. Col 7:";
  const mixed_case cases[] = {
      {"labels count every element consumed before the vector",
       {75, 16, "$I$I$N$W$O10", idat16, {}, {}},
       {"00", "12:    17   -17  8922 -8922     7   123     5   -12    16   -26    13   267",
        "24:    48     9"}},
      {"$V after $R finds rdat used up",
       {75, 2, "x=$R $V more", {}, std::vector<double>{1.5}, {}},
       {"x=1.5 Vector is empty.", " more"}},
      {"$V prints only what $R left",
       {75, 2, "$R$N$V", {}, std::vector<double>{1.5, -2.5, 3.5}, {}},
       {"1.5", "2: -2.5  3.5"}},
      {"sparse column at line length 50 with a long preamble",
       {50, 4,
        "Best to put $$N before what you want at start of a line, Strange things happen with long "
        "preamble+short line. Col $X:$S",
        rows, vals, std::vector<int32_t>{7}},
       {"Best to put $N before what you want at start of a", "line, Strange things happen with long",
        pre + " ( 3, 7.4600)", pre + " ( 9, 0.9460)", pre + " (23, 1.7800)", pre + " (40,-9.4000)"}},
      {"an index consumed earlier shifts the pairs",
       {75, 4, "$I$S", rows, vals, {}},
       {"3 ( 9, 7.4600) (23, 0.9460) (40, 1.7800)"}},
      {"a value consumed earlier: the value field covers the rest only",
       {75, 2, "$R$S", rows, std::vector<double>{-100, 1.5, 2.5, 3.5}, {}},
       {"-100. ( 3,1.5) ( 9,2.5) (23,3.5)"}},
      {"one array used up: no pair left, the pending text is dropped",
       {75, 16, "$I,$I,$I,$I$Nabc$S", rows, vals, {}},
       {"3,9,23,40"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const lines_t got = run(tc.in);
    EXPECT_EQ(got, tc.want) << join(got);
  }
}
