// Matrix printing: layout, column blocks, transposition, labels and options,
// and the reports of bad options and of lines too short for one column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

// The 5-row test data: element (i, j) is h/2^(h mod 4) - 12.9375 with
// h = 5(j - 1) + i, stored by columns.
double hval(int i, int j) {
  int h = 5 * (j - 1) + i;
  return static_cast<double>(h) / static_cast<double>(1 << (h % 4)) - 12.9375;
}

std::vector<double> rdata(int cols) {
  std::vector<double> v;
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= 5; ++i) v.push_back(hval(i, j));
  return v;
}

std::vector<int32_t> idata(int cols) {
  std::vector<int32_t> v;
  for (double x : rdata(cols)) v.push_back(static_cast<int32_t>(std::lround(x)));
  return v;
}

const std::vector<int32_t> imat15 = idata(15);
const std::vector<double> rmat15 = rdata(15);

// The documented 5 x 15 integer table with default labels, "imat:" pending.
const lines int_table = {
    "imat: Col  1 Col  2 Col  3 Col  4 Col  5 Col  6 Col  7 Col  8 Col  9 Col 10 ",
    "Row 1    -12    -11    -12      3     -2     -6     -9     23      8     -1",
    "Row 2    -12    -12     -1     -4     -7    -10     19      6     -2     -7",
    "Row 3    -13     -5     -6     -8    -10     15      4     -3     -8     35",
    "Row 4     -9     -8     -9    -11     11      2     -4     -8     31     12",
    "Row 5    -10    -10    -11      7      0     -5     -9     27     10      0",
    "      Col 11 Col 12 Col 13 Col 14 Col 15 ",
    "Row 1     -7     43     18      4     -4",
    "Row 2     39     16      3     -5     59",
    "Row 3     14      2     -5     55     24",
    "Row 4      1     -6     51     22      6",
    "Row 5     -6     47     20      5     -4",
};

// The value part of a row line of int_table (after its 5-character label).
std::string ivals(int line) { return int_table[static_cast<std::size_t>(line)].substr(5); }

// The documented first block of the real table with $D6.
const lines real_block1 = {
    "rmat:   Col  1     Col  2     Col  3     Col  4     Col  5     Col  6   ",
    "Row 1 -12.437500 -11.437500 -11.562500   3.062500  -2.437500  -6.437500",
    "Row 2 -12.437500 -12.062500  -0.937500  -4.437500  -7.437500  -9.562500",
    "Row 3 -12.562500  -4.937500  -6.437500  -8.437500 -10.062500  15.062500",
    "Row 4  -8.937500  -8.437500  -9.437500 -10.562500  11.062500   1.562500",
    "Row 5 -10.437500 -10.437500 -11.062500   7.062500  -0.437500  -5.437500",
};

// The matrix tests print at line length 75 unless they say otherwise.
const tt::settings at75{.line_len = 75};

matrix_view<int32_t> iview(const std::vector<int32_t>& v, int rows, int cols) {
  return {v.data(), rows, cols};
}
matrix_view<double> rview(const std::vector<double>& v, int rows, int cols) {
  return {v.data(), rows, cols};
}

lines first(const lines& l, std::size_t n) {
  return lines(l.begin(), l.begin() + static_cast<long>(std::min(n, l.size())));
}

// ---- Layouts with exact lines.

struct layout_case {
  const char* name;
  std::string text;
  tably_data data;
  std::size_t compare;  // leading lines compared (all when 0)
  lines want;
  std::size_t total;  // number of lines written
};

void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<layout_case> {};

TEST_P(Layout, PrintsExactLines) {
  const auto& p = GetParam();
  lines got = tt::run(at75, p.text, p.data);
  EXPECT_EQ(p.compare ? first(got, p.compare) : got, p.want) << p.name;
  EXPECT_EQ(got.size(), p.total) << p.name;
}

lines with_empty_first(lines l) {
  l.insert(l.begin(), "");
  return l;
}

const std::string pending40 = "The integer matrix transposed, 15 by 5:.";

INSTANTIATE_TEST_SUITE_P(
    Matrices, Layout,
    ::testing::Values(
        layout_case{"integer, default labels, two blocks",
                    "$Nimat:$M",
                    {.imat = iview(imat15, 5, 15)},
                    0,
                    with_empty_first(int_table),
                    13},
        layout_case{"real with $D6, first of three blocks",
                    "$D6rmat:$A",
                    {.rmat = rview(rmat15, 5, 15)},
                    6,
                    real_block1,
                    18},
        layout_case{"$O<1C: suffix labels, one block",
                    "imat:$M$O<1C$O$O",
                    {.imat = iview(imat15, 5, 15)},
                    2,
                    {
                        "imat:  1C  2C  3C  4C  5C  6C  7C  8C  9C 10C 11C 12C 13C 14C 15C ",
                        "Row 1 -12 -11 -12   3  -2  -6  -9  23   8  -1  -7  43  18   4  -4",
                    },
                    6},
        layout_case{"text labels for columns and rows",
                    "imat:$M$O 5Earth  Air FireWater$O 8HydrogenCopper  Iron    Gold    Lead    $O",
                    {.imat = iview(imat15, 5, 4)},
                    0,
                    {
                        "imat:    Earth   Air  Fire Water ",
                        "Hydrogen   -12   -11   -12     3",
                        "Copper     -12   -12    -1    -4",
                        "Iron       -13    -5    -6    -8",
                        "Gold        -9    -8    -9   -11",
                        "Lead       -10   -10   -11     7",
                    },
                    6},
        layout_case{"fewer texts than labels repeat the last one",
                    "$M$O 5Earth  Air$O$O",
                    {.imat = iview(imat15, 5, 4)},
                    1,
                    {"      Earth   Air   Air   Air "},
                    6},
        layout_case{"a matrix without rows prints its heading lines",
                    "imat:$M",
                    {.imat = iview(imat15, 0, 15)},
                    0,
                    {int_table[0], int_table[6]},
                    2},
        layout_case{"a matrix without columns writes only its pending text",
                    "imat:$M",
                    {.imat = iview(imat15, 5, 0)},
                    0,
                    {"imat:"},
                    1},
        layout_case{"an empty matrix with nothing pending prints nothing",
                    "$M",
                    {.imat = iview(imat15, 0, 0)},
                    0,
                    {},
                    0},
        layout_case{"text after the matrix starts a new line",
                    "m:$Mnext",
                    {.imat = iview(imat15, 1, 2)},
                    0,
                    {"m:    Col 1 Col 2 ", "Row 1   -12   -12", "next"},
                    3}));

// A matrix without rows (or, transposed, without columns) holds no element,
// so it needs no storage; it still prints its heading lines.
TEST(Matrix, EmptyMatrixWithoutStorageStillHasItsHeadings) {
  const std::string heading = "m:    Col 1 Col 2 Col 3 ";  // corner of 6, columns of 6
  struct {
    const char* text;
    int rows, cols;
    lines want;
  } cases[] = {
      {"m:$M", 0, 3, {heading}},
      {"m:$M$T", 3, 0, {heading}},
      {"m:$M", 3, 0, {"m:"}},  // no columns: only the pending text
      {"m:$M$T", 0, 3, {"m:"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.rows) + "x" + std::to_string(k.cols));
    EXPECT_EQ(tt::run(at75, k.text, {.imat = matrix_view<int32_t>{nullptr, k.rows, k.cols}}),
              k.want);
  }
}

// The transposed integer matrix after a pending text of 40 characters: the
// text is wider than the row labels and is written as a line of its own.
TEST(Matrix, TransposedWithLongPendingText) {
  ASSERT_EQ(pending40.size(), 40u);
  lines got = tt::run(at75, pending40 + "$M$T", {.imat = iview(imat15, 5, 15)});
  ASSERT_EQ(got.size(), 17u);
  EXPECT_EQ(got[0], pending40);
  EXPECT_EQ(got[1], "       Col 1 Col 2 Col 3 Col 4 Col 5 ");
  EXPECT_EQ(got[2], "Row  1   -12   -12   -13    -9   -10");
  EXPECT_EQ(got[12], "Row 11    -7    39    14     1    -6");  // column 11 of the array
  EXPECT_EQ(got[16], "Row 15    -4    59    24     6    -4");
}

// Later blocks of the real table: blank corners, the headings
// centred over the column bodies, the last block shorter.
TEST(Matrix, LaterBlocksOfTheRealTable) {
  lines r = tt::run(at75, "$D6rmat:$A", {.rmat = rview(rmat15, 5, 15)});
  ASSERT_EQ(r.size(), 18u);
  std::string h2 = rep(' ', 6), h3 = rep(' ', 6);
  for (int c = 7; c <= 12; ++c)
    h2 += "  Col " + std::string(c < 10 ? " " : "") + std::to_string(c) + "   ";
  for (int c = 13; c <= 15; ++c) h3 += "  Col " + std::to_string(c) + "   ";
  EXPECT_EQ(r[6], h2);
  EXPECT_EQ(r[12], h3);
  EXPECT_EQ(r[17], "Row 5  19.562500   4.562500  -3.562500");  // h = 65, 70, 75
}

// Signed numbering and prefix/suffix labels on both axes: the row labels are
// narrower than "rmat:", which goes on a line of its own.
TEST(Matrix, SignedIndicesWithPrefixAndSuffix) {
  lines got = tt::run(at75, "$D6rmat:$A$O-2|11<>$O-3<2R:$O", {.rmat = rview(rmat15, 5, 15)});
  ASSERT_EQ(got.size(), 19u);
  EXPECT_EQ(got[0], "rmat:");
  auto heading = [](std::initializer_list<const char*> hs) {
    std::string s = rep(' ', 5);
    for (const char* h : hs) s += std::string(3, ' ') + h + "   ";
    return s;
  };
  EXPECT_EQ(got[1], heading({"< -2>", "< -1>", "< +0>", "< +1>", "< +2>", "< +3>"}));
  const char* labels[] = {"-3R:", "-2R:", "-1R:", "+0R:", "+1R:"};
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(got[2 + static_cast<std::size_t>(r)],
              labels[r] + real_block1[1 + static_cast<std::size_t>(r)].substr(5));
  EXPECT_EQ(got[7], heading({"< +4>", "< +5>", "< +6>", "< +7>", "< +8>", "< +9>"}));
  EXPECT_EQ(got[13], heading({"<+10>", "<+11>", "<+12>"}));
  EXPECT_EQ(got[18].substr(0, 4), "+1R:");
}

// Row texts start again from the first text in every block; column texts run
// on from block to block.
TEST(Matrix, LabelTextsAcrossBlocks) {
  lines got =
      tt::run(at75, "imat:$M$O>1abcdefghijklmno$O 3abcdefghi$O", {.imat = iview(imat15, 5, 15)});
  // Column headings: a one-character prefix and the index field of 2.
  std::string h1 = "    ";
  const std::string letters = "abcdefghijklmno";
  for (int c = 1; c <= 15; ++c) {
    std::string idx = (c < 10 ? " " : "") + std::to_string(c);
    std::string field = std::string(1, letters[static_cast<std::size_t>(c - 1)]) + idx;
    h1 += field + " ";  // column width 4: 18 columns fit, one block
  }
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], "imat:");
  EXPECT_EQ(got[1], h1);
  EXPECT_EQ(got[2].substr(0, 3), "abc");
  EXPECT_EQ(got[4].substr(0, 3), "ghi");
  EXPECT_EQ(got[6].substr(0, 3), "ghi");

  // Default column labels need two blocks; both label their rows abc, def, ghi, ghi, ghi.
  got = tt::run(at75, "imat:$M$O$O 3abcdefghi$O", {.imat = iview(imat15, 5, 15)});
  const char* rl[] = {"abc", "def", "ghi", "ghi", "ghi"};
  lines want = {"imat:", "    " + int_table[0].substr(6)};
  for (int r = 0; r < 5; ++r) want.push_back(rl[r] + ivals(1 + r));
  want.push_back("    " + int_table[6].substr(6));
  for (int r = 0; r < 5; ++r) want.push_back(rl[r] + ivals(7 + r));
  EXPECT_EQ(got, want);
}

// A first index without an option letter keeps the default labels; "$"
// alone is an empty spec.
TEST(Matrix, FirstIndexWithDefaultLabels) {
  // As a 2 x 2 matrix the first four elements are -12, -12 (column 1), -13, -9.
  lines got = tt::run(at75, "$M$O0$O-1$O", {.imat = iview(imat15, 2, 2)});
  EXPECT_EQ(got, (lines{"       Col 0 Col 1 ", "Row -1   -12   -13", "Row +0   -12    -9"}));
}

// Pending text holding a $H break mark: the part before the mark is its own
// line; the rest becomes the corner, or a line too when wider than it.
TEST(Matrix, PendingTextWithBreakMark) {
  lines got = tt::run(at75, "Before the break$Hxy:$M", {.imat = iview(imat15, 5, 15)});
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got[0], "Before the break");
  EXPECT_EQ(got[1], "xy:   " + int_table[0].substr(6));

  got = tt::run(at75, "Before$Hthe rest is long:$M", {.imat = iview(imat15, 5, 15)});
  ASSERT_EQ(got.size(), 14u);
  EXPECT_EQ(got[0], "Before");
  EXPECT_EQ(got[1], "the rest is long:");
  EXPECT_EQ(got[2], "      " + int_table[0].substr(6));
}

// Zeros: a matrix of zeros gets the field chosen for magnitudes 5000 and 0;
// without negative values a negative zero prints without its sign, with one
// it keeps it.
TEST(Matrix, ZerosAndNegativeZeros) {
  const std::vector<double> zeros = {0.0, -0.0, -0.0, 0.0};
  EXPECT_EQ(tt::run(at75, "$D4$A", {.rmat = rview(zeros, 2, 2)}),
            (lines{"        Col 1     Col 2   ", "Row 1 0.000E+00 0.000E+00",
                   "Row 2 0.000E+00 0.000E+00"}));
  const std::vector<double> pos = {0.0, 2.5, -0.0, 1.0};
  EXPECT_EQ(tt::run(at75, "$D4$A", {.rmat = rview(pos, 2, 2)}),
            (lines{"       Col 1  Col 2 ", "Row 1  0.000  0.000", "Row 2  2.500  1.000"}));
  const std::vector<double> negs = {-0.0, -1.5};
  EXPECT_EQ(tt::run(at75, "$D4$A", {.rmat = rview(negs, 1, 2)}),
            (lines{"       Col 1  Col 2 ", "Row 1 -0.000 -1.500"}));
}

// The most negative integer keeps its ten digits and sign.
TEST(Matrix, MostNegativeInteger) {
  const std::vector<int32_t> v = {INT32_MIN, 7};
  EXPECT_EQ(tt::run(at75, "$M", {.imat = iview(v, 1, 2)}),
            (lines{rep(' ', 9) + "Col 1" + rep(' ', 7) + "Col 2" + rep(' ', 4),
                   "Row 1 -2147483648" + rep(' ', 11) + "7"}));
}

// A heading line is one character longer than the line length exactly when
// the row lines fill it.
TEST(Matrix, HeadingLinePassesAFullLineByOneBlank) {
  // Row labels of 5 and columns of 7: nine columns make row lines of 68.
  lines got = tt::run({.line_len = 68}, "$M", {.imat = iview(imat15, 5, 15)});
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1].size(), 68u);
  EXPECT_EQ(got[0].size(), 69u);
  EXPECT_EQ(got[0].back(), ' ');
  got = tt::run({.line_len = 70}, "$M", {.imat = iview(imat15, 5, 15)});
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1].size(), 68u);
  EXPECT_EQ(got[0].size(), 69u);
}

// The longest lines: line length 249, empty text labels and one-digit
// values give columns of 2, so 124 columns per block.
TEST(Matrix, LongestLinesOfNarrowColumns) {
  std::vector<int32_t> v(200);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int32_t>(k % 10);
  lines got = tt::run({.line_len = 249}, "$M$O 0$O 0$O", {.imat = iview(v, 1, 200)});
  std::string row1, row2;
  for (std::size_t k = 0; k < 200; ++k) (k < 124 ? row1 : row2) += " " + std::to_string(v[k]);
  EXPECT_EQ(got, (lines{rep(' ', 249), row1, rep(' ', 1 + 2 * 76), row2}));
}

// ---- Reports.

struct report_case {
  const char* name;
  std::string text;
  int rows, cols;
  lines before;
  lines detail;
};

void PrintTo(const report_case& c, std::ostream* os) { *os << c.name; }

class OptionError : public ::testing::TestWithParam<report_case> {};

TEST_P(OptionError, IsReportedAfterWhatWasPrinted) {
  const auto& p = GetParam();
  lines got =
      tt::run({.line_len = 75, .lstop = 9}, p.text, {.imat = iview(imat15, p.rows, p.cols)});
  const tt::report_parts r = tt::read_report(got);
  EXPECT_EQ(r.before, p.before) << p.name;
  EXPECT_EQ(r.detail, p.detail) << p.name;
}

const lines confused = {"Confused by text following $O"};
const lines nine = {"Headings can have at most 9 characters"};
const lines missing = {"$O missing in matrix format"};
const lines past_end = {"Attempt to access text past the end.  Bad count on heading?"};

INSTANTIATE_TEST_SUITE_P(
    Options, OptionError,
    ::testing::Values(
        report_case{"letter x after the first index", "imat:$M$O-2x1$O$O", 5, 15, {}, confused},
        report_case{"letter x in the row spec", "imat:$M$O$Ox1$O", 5, 15, {}, confused},
        report_case{"width position without a digit", "imat:$M$O<x$O$O", 5, 15, {}, confused},
        report_case{"second width without a digit", "imat:$M$O|1xab$O$O", 5, 15, {}, confused},
        report_case{"spec cut off after the first index", "imat:$M$O12", 5, 15, {}, confused},
        report_case{"spec cut off before the second width", "imat:$M$O|5", 5, 15, {}, confused},
        report_case{
            "bar widths 5 and 5 for the columns", "imat:$M$O|55abcdefghij$O$O", 5, 15, {}, nine},
        report_case{
            "bar widths 5 and 5 for the rows", "imat:$M$O$O|55abcdefghij$O", 5, 15, {}, nine},
        report_case{"no closing $O after the row spec", "imat:$M$O<1C$O$Nmore", 5, 15, {}, missing},
        report_case{"no closing $O after the column spec", "imat:$M$O<1C", 5, 15, {}, missing},
        report_case{"column texts run past the end",
                    "imat:$M$O 6Earth  Air FireWater$O$O",
                    5,
                    4,
                    {},
                    past_end},
        report_case{"row texts run past the end after four rows",
                    "imat:$M$O$O 9HydrogenCopper  Iron    Gold    Lead    $O",
                    5,
                    4,
                    {
                        "imat:     Col 1 Col 2 Col 3 Col 4 ",
                        "HydrogenC   -12   -11   -12     3",
                        "opper  Ir   -12   -12    -1    -4",
                        "on    Gol   -13    -5    -6    -8",
                        "d    Lead    -9    -8    -9   -11",
                    },
                    past_end},
        report_case{"options not recognised are left to the scanner",
                    "imat:$M$O<",
                    1,
                    1,
                    {"imat: Col 1 ", "Row 1   -12"},
                    {"$O is only allowed as part of vector or matrix output."}}));

// A label text that runs past the end of the text while the first heading
// line is built: the report shows the pending text, as every input error
// does, and nothing of the matrix is printed.  "<9" takes nine characters
// per column label: "ab$O$O DM" for the first, "KdfaZxGPU" for the second,
// and the two characters after it run past the end.
TEST(Matrix, LabelTextPastTheEndShowsThePendingText) {
  struct {
    const char* text;
    int rows, cols;
  } cases[] = {
      {"imat:$M$O<9ab$O$O DMKdfaZxGPUN", 2, 12},
      {"imat:$M$O 6Earth  Air FireWater$O$O", 5, 4},
  };
  for (const auto& k : cases) {
    const tt::report_parts r = tt::read_report(
        tt::run({.line_len = 75, .lstop = 9}, k.text, {.imat = iview(imat15, k.rows, k.cols)}));
    ASSERT_TRUE(r.found) << k.text;
    EXPECT_EQ(r.before, lines{}) << k.text;
    EXPECT_EQ(r.pending, std::optional<std::string>("imat:")) << k.text;
    EXPECT_EQ(r.detail, past_end) << k.text;
  }
}

// A matrix too wide for the line: the whole report, nothing of the matrix.
TEST(Matrix, LineTooShortForOneColumn) {
  const std::vector<double> one = {1.0};
  lines got = tt::run({.line_len = 128, .lstop = 9}, "$D-130$A", {.rmat = rview(one, 1, 1)});
  EXPECT_EQ(got,
            (lines{
                "",
                rep('$', 128),
                "Undefined reports error: Stop level=4 Print level=8 Error index=0",
                "Error in inputs to tably.  The offending input text is near the end of:",
                "\"$D-130$A\"",
                "All of text",
                "$D-130$A",
                "Current numbers require a line length of 138 but your line length is only 128.",
                "Increase the line length or decrease the number of digits.",
                rep('$', 128),
                "",
            }));
}

// Missing matrices: input error 2 naming the directive and the array.
TEST(Matrix, MissingMatrixIsInputError2) {
  struct {
    const char* text;
    const char* detail;
  } cases[] = {
      {"$M", "$M used, but the call does not contain imat"},
      {"$A", "$A used, but the call does not contain rmat"},
  };
  for (const auto& k : cases) {
    const tt::report_parts r = tt::read_report(tt::run({.line_len = 75, .lstop = 9}, k.text, {}));
    EXPECT_EQ(r.before, lines{}) << k.text;
    EXPECT_EQ(r.detail, lines{k.detail}) << k.text;
  }
}

}  // namespace
