// Summaries of large arrays: with max_items and edge_items on the record, a
// vector directive with more elements to print shows its first and last
// edge_items with a line of "..." between, and a matrix of more elements
// shows the first and last edge_items rows and columns of each long axis
// with a row and a column of "..."; labels keep their indices and texts, the
// fields come from the values shown, every element is consumed.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <tably/dtably.h>
#include <tably/tably.hpp>

#include "support.hpp"
#include "test_binding.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rj;

namespace {

struct summary_case {
  const char* name;
  int32_t max_items, edge_items, line_len;
  std::string text;
  std::function<tably_data()> data;
  lines want;
};

lines run_with(int32_t max_items, int32_t edge_items, int32_t line_len, const std::string& text,
               const tably_data& d) {
  tt::capture cap;
  tably_ty e;
  e.lstop = 9;
  e.line_len = line_len;
  e.max_items = max_items;
  e.edge_items = edge_items;
  tably(e, text, d);
  return cap.lines();
}

std::vector<double> count_up(int n) {
  std::vector<double> v;
  for (int k = 1; k <= n; ++k) v.push_back(k);
  return v;
}
std::vector<int32_t> count_up_int(int n) {
  std::vector<int32_t> v;
  for (int k = 1; k <= n; ++k) v.push_back(k);
  return v;
}

const std::vector<double> r20 = count_up(20);
const std::vector<int32_t> i30 = count_up_int(30);
const std::vector<int32_t> i9 = count_up_int(9);
const std::vector<std::complex<double>> z10 = [] {
  std::vector<std::complex<double>> v;
  for (int k = 1; k <= 10; ++k) v.emplace_back(k, -k);
  return v;
}();

TEST(Summary, Vectors) {
  const summary_case cases[] = {
      // The first edge elements after the pending text, the dots where a
      // labelled line's first element starts (after the 3 characters of
      // "20:"), the last edge labelled with the index of the first of them.
      {"$V after pending text: the first line",
       10,
       3,
       128,
       "$D3v:$V",
       [] { return tably_data{.rdat = r20}; },
       {"v:  1.00  2.00  3.00", "   ...", "18: 18.00 19.00 20.00"}},
      // Elements left after two $R: 18 of them, from index 3.
      {"$V from the cursor",
       10,
       3,
       128,
       "$D3$R $R$N$V",
       [] { return tably_data{.rdat = r20}; },
       {"1.00 2.00", " 3:  3.00  4.00  5.00", "   ...", "18: 18.00 19.00 20.00"}},
      // At the start of a line every line is labelled; 5 elements of 3 to
      // a line of 20, so the 6 at each end take two lines.
      {"$W on labelled lines",
       10,
       6,
       20,
       "$W",
       [] { return tably_data{.idat = i30}; },
       {" 1:  1  2  3  4  5", " 6:  6", "   ...", "25: 25 26 27 28 29", "30: 30"}},
      // Real parts 1 to 10 in a fixed field of 4, imaginary parts of 5.
      {"$ZV",
       4,
       2,
       128,
       "$D2z:$ZV",
       [] { return tably_data{.zdat = z10}; },
       {"z: ( 1.0, -1.0) ( 2.0, -2.0)", "   ...", " 9: ( 9.0, -9.0) (10.0,-10.0)"}},
      // edge_items below 1 counts as 1; the dots stay within a line of 4.
      {"edge_items 0, a line of 4",
       2,
       0,
       4,
       "$W",
       [] { return tably_data{.idat = i9}; },
       {"1: 1", " ...", "9: 9"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(run_with(k.max_items, k.edge_items, k.line_len, k.text, k.data()), k.want);
  }
}

// No summary: max_items 0 (the default), no more elements than max_items,
// or no more than 2 edge_items; the output is the whole vector.
TEST(Summary, VectorsThatNeedNone) {
  const std::string texts[] = {"v:$V", "$W", "x$ZV"};
  const tably_data d{.idat = i30, .rdat = r20, .zdat = z10};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const lines all = run_with(0, 3, 40, t, d);
    EXPECT_EQ(run_with(30, 3, 40, t, d), all);  // as many as max_items
    EXPECT_EQ(run_with(5, 15, 40, t, d), all);  // 2 edge_items cover them all
    EXPECT_EQ(run_with(-1, 1, 40, t, d), all);  // not positive
  }
}

// Every element is consumed: a later directive of the array finds none.
TEST(Summary, TheVectorIsConsumed) {
  const lines got = run_with(10, 3, 128, "$D3$V$V", {.rdat = r20});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3], "Vector is empty.");
}

// The 10 x 12 integer matrix whose element (i, j), counted from 0, is
// i + 10 j.
const std::vector<int32_t> m10x12 = [] {
  std::vector<int32_t> v;
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 10; ++i) v.push_back(i + 10 * j);
  return v;
}();
// The 4 x 30 one, the same way.
const std::vector<int32_t> m4x30 = [] {
  std::vector<int32_t> v;
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 4; ++i) v.push_back(i + 10 * j);
  return v;
}();
// 8 x 9 reals i + (j + 1) / 8.
const std::vector<double> r8x9 = [] {
  std::vector<double> v;
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 8; ++i) v.push_back(i + (j + 1) / 8.0);
  return v;
}();
// 5 x 5 complex numbers (i + 1, -(j + 1)).
const std::vector<std::complex<double>> z5x5 = [] {
  std::vector<std::complex<double>> v;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) v.emplace_back(i + 1, -(j + 1));
  return v;
}();

tably_data m10() { return {.imat = matrix_view<int32_t>{m10x12.data(), 10, 12}}; }

TEST(Summary, Matrices) {
  // Columns of 7 ("Col 12" and a blank), the column of "..." 4 wide, the
  // row of "..." with the dots where the labels start and in every cell.
  const std::string dots_row =
      "...   " + rj("...", 7) + rj("...", 7) + " ..." + rj("...", 7) + rj("...", 7);
  const summary_case cases[] = {
      {"default labels, pending text",
       50,
       2,
       128,
       "m:$M",
       m10,
       {"m:     Col  1 Col  2 ... Col 11 Col 12 ", "Row  1      0     10 ...    100    110",
        "Row  2      1     11 ...    101    111", dots_row,
        "Row  9      8     18 ...    108    118", "Row 10      9     19 ...    109    119"}},
      {"transposed",
       50,
       2,
       128,
       "$M$T",
       m10,
       {"       Col  1 Col  2 ... Col  9 Col 10 ", "Row  1      0      1 ...      8      9",
        "Row  2     10     11 ...     18     19", dots_row,
        "Row 11    100    101 ...    108    109", "Row 12    110    111 ...    118    119"}},
      // Text labels keep their own texts: the 9th and 10th rows are III, JJJ.
      {"text row labels",
       50,
       2,
       128,
       "$M$O$O 3AAABBBCCCDDDEEEFFFGGGHHHIIIJJJ$O",
       m10,
       {"    Col  1 Col  2 ... Col 11 Col 12 ", "AAA      0     10 ...    100    110",
        "BBB      1     11 ...    101    111",
        "..." + rj("...", 7) + rj("...", 7) + " ..." + rj("...", 7) + rj("...", 7),
        "III      8     18 ...    108    118", "JJJ      9     19 ...    109    119"}},
      // Column suffixes a to l: the 11th and 12th columns keep k and l.
      {"column suffixes",
       50,
       2,
       128,
       "$M$O<1abcdefghijkl$O$O",
       m10,
       {"        1a  2b ... 11k 12l ", "Row  1   0  10 ... 100 110", "Row  2   1  11 ... 101 111",
        "...    ... ... ... ... ...", "Row  9   8  18 ... 108 118", "Row 10   9  19 ... 109 119"}},
      // 4 rows need no summary; the 30 columns do.
      {"an axis that needs none",
       20,
       3,
       128,
       "$M",
       [] {
         return tably_data{.imat = matrix_view<int32_t>{m4x30.data(), 4, 30}};
       },
       {"      Col  1 Col  2 Col  3 ... Col 28 Col 29 Col 30 ",
        "Row 1      0     10     20 ...    270    280    290",
        "Row 2      1     11     21 ...    271    281    291",
        "Row 3      2     12     22 ...    272    282    292",
        "Row 4      3     13     23 ...    273    283    293"}},
      // From the values shown, 0.125 to 8.125: a fixed field of 6 with 3
      // decimals, columns of 7; a line of 40 holds the first three
      // columns, the dots and column 7, then columns 8 and 9.
      {"reals in column blocks",
       10,
       3,
       40,
       "$D3$A",
       [] {
         return tably_data{.rmat = matrix_view<double>{r8x9.data(), 8, 9}};
       },
       {"       Col 1  Col 2  Col 3 ...  Col 7 ", "Row 1  0.125  0.250  0.375 ...  0.875",
        "Row 2  1.125  1.250  1.375 ...  1.875", "Row 3  2.125  2.250  2.375 ...  2.875",
        "...      ...    ...    ... ...    ...", "Row 6  5.125  5.250  5.375 ...  5.875",
        "Row 7  6.125  6.250  6.375 ...  6.875", "Row 8  7.125  7.250  7.375 ...  7.875",
        "       Col 8  Col 9 ", "Row 1  1.000  1.125", "Row 2  2.000  2.125", "Row 3  3.000  3.125",
        "...      ...    ...", "Row 6  6.000  6.125", "Row 7  7.000  7.125",
        "Row 8  8.000  8.125"}},
      // Both parts in fixed fields of 6 (at least the heading's 5 and a
      // blank), columns of 16 with the heading 5 in.
      {"complex",
       10,
       1,
       128,
       "$D2$ZA",
       [] {
         return tably_data{.zmat = matrix_view<std::complex<double>>{z5x5.data(), 5, 5}};
       },
       {"           Col 1      ...      Col 5      ", "Row 1 (   1.0,  -1.0) ... (   1.0,  -5.0)",
        "...  " + rj("...", 16) + " ..." + rj("...", 16),
        "Row 5 (   5.0,  -1.0) ... (   5.0,  -5.0)"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(run_with(k.max_items, k.edge_items, k.line_len, k.text, k.data()), k.want);
  }
}

// No summary when the matrix has no more elements than max_items, or no
// axis has more than 2 edge_items entries.
TEST(Summary, MatricesThatNeedNone) {
  const std::string texts[] = {"m:$M", "$M$T$O<1c$O$O"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    const lines all = run_with(0, 3, 60, t, m10());
    EXPECT_EQ(run_with(120, 3, 60, t, m10()), all);
    EXPECT_EQ(run_with(50, 6, 60, t, m10()), all);
  }
}

// The fields of a summary come from the values it shows: an element left
// out, however wide, changes nothing.
TEST(Summary, TheFormatComesFromTheValuesShown) {
  std::vector<double> r = r20;
  r[10] = -1e300;
  EXPECT_EQ(run_with(10, 3, 128, "$D3v:$V", {.rdat = r}),
            run_with(10, 3, 128, "$D3v:$V", {.rdat = r20}));
  std::vector<int32_t> m = m10x12;
  m[5 * 10 + 5] = -2000000000;
  EXPECT_EQ(run_with(50, 2, 128, "m:$M", {.imat = matrix_view<int32_t>{m.data(), 10, 12}}),
            run_with(50, 2, 128, "m:$M", m10()));
}

// The C record carries both fields: defaults 0 and 3 from
// get_dtably_defaults, copied to the engine for every call and back.
TEST(Summary, TheCRecordCarriesTheFields) {
  dtably_ty e = tb::record();
  EXPECT_EQ(e.max_items, 0);
  EXPECT_EQ(e.edge_items, 3);
  e.max_items = 10;
  e.lstop = 9;
  lines c_out;
  {
    tt::capture cap;
    dtably(&e, "$D3v:$V", m_rdat, 20, r20.data(), 0);
    c_out = cap.lines();
  }
  EXPECT_EQ(c_out, (lines{"v:  1.00  2.00  3.00", "   ...", "18: 18.00 19.00 20.00"}));
  EXPECT_EQ(e.max_items, 10);
  EXPECT_EQ(e.edge_items, 3);
  e.max_items = 0;
  tt::capture cap;
  dtably(&e, "$D3$V", m_rdat, 20, r20.data(), 0);
  EXPECT_EQ(cap.lines().size(), 1u);  // " 1:" and all 20 on one line
}

}  // namespace
