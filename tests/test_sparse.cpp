// $S: index field from the whole idat, value field from the rest of rdat,
// the preamble repeated on every line, entries per line, and the reports.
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

lines_t run(const input& in, int lstop = 3) {
  tt::capture cap;
  tably_ty e;
  e.line_len = in.line_len;
  e.fpprec = in.digits;
  e.lstop = lstop;
  tably_data d;
  if (in.i) d.idat = std::span<const int32_t>(*in.i);
  if (in.r) d.rdat = std::span<const double>(*in.r);
  if (in.ix) d.ix = std::span<const int32_t>(*in.ix);
  tably(e, in.text, d);
  return cap.lines();
}

// Index width 2, value field fixed of width 7 with 4 decimals with digits 4,
// entry width 13.
const std::vector<int32_t> rows = {3, 9, 23, 40};
const std::vector<double> vals = {7.46, 0.946, 1.78, -9.4};

}  // namespace

TEST(Sparse, Columns) {
  struct sparse_case {
    const char* name;
    input in;
    lines_t want;
  };
  const sparse_case cases[] = {
      {"short preamble, one line", {75, 4, "Col 7:$S", rows, vals, {}},
       {"Col 7: ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800) (40,-9.4000)"}},
      {"at the start of a line: entries only", {40, 4, "$S", rows, vals, {}},
       {" ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800)", " (40,-9.4000)"}},
      {"all zeros: fixed field of width 3, a negative zero without sign",
       {75, 16, "$S", rows, std::vector<double>{0, -0.0, 0, 0}, {}},
       {" ( 3, 0.) ( 9, 0.) (23, 0.) (40, 0.)"}},
      {"zeros among positive values print by magnitude",
       {75, 2, "$S", rows, std::vector<double>{0, -0.0, 1.5, 2.5}, {}},
       {" ( 3,0.0) ( 9,0.0) (23,1.5) (40,2.5)"}},
      {"the text after $S starts a new line", {75, 4, "c:$S end", rows, vals, {}},
       {"c: ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800) (40,-9.4000)", " end"}},
      {"index width from the largest value, not the largest magnitude",
       {75, 2, "$S", std::vector<int32_t>{-40, 7}, std::vector<double>{1.5, 2.5}, {}},
       {" (*,1.5) (7,2.5)"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const lines_t got = run(tc.in);
    EXPECT_EQ(got, tc.want) << join(got);
  }
}

TEST(Sparse, NothingToPrint) {
  // No pair left: no line, and the text before the directive is dropped.
  EXPECT_EQ(run({75, 16, "abc$Sdef", std::vector<int32_t>{}, std::vector<double>{}, {}}), (lines_t{"def"}));
  // An entry wider than the whole line: the pending text is emitted, no
  // entry is printed and nothing is reported.
  EXPECT_EQ(run({10, 16, "Col:$S", rows, vals, {}}), (lines_t{"Col:"}));
  // At the start of a line there is nothing to emit: no empty line either.
  EXPECT_EQ(run({10, 16, "$S", rows, vals, {}}), lines_t{});
}

TEST(Sparse, Reports) {
  struct report_case {
    const char* name;
    input in;
    lines_t detail;
  };
  const report_case cases[] = {
      {"idat absent", {75, 16, "$S", {}, vals, {}}, {"$I used, but the call does not contain idat"}},
      {"rdat absent", {75, 16, "$S", rows, {}, {}}, {"$R used, but the call does not contain rdat"}},
      {"sizes differ", {75, 16, "Col:$S", rows, std::vector<double>{1, 2, 3}, {}},
       {"Sizes of idat and rdat are 4 and 3.", "They must be equal for sparse output."}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const lines_t got = run(tc.in, 4);
    EXPECT_TRUE(contains_in_order(got, tc.detail)) << join(got);
    // Nothing of the column was written.
    for (const auto& l : got) EXPECT_EQ(l.find(" ("), std::string::npos) << l;
  }
}
