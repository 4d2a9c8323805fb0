// The integration tables of the demonstration program at line length 75:
// headings with a column wider than a section and with repeated columns,
// and rows printed with user formats.
#include <gtest/gtest.h>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;

namespace {

// Each entry between bars gives a column width and a justification letter, then the heading text.
// F has no width and takes the 24 characters that $FD prints in the rows. The 44-character column
// has one heading over four 11-character fields, so it cannot be split across sections.
const char* const kova3 =
    "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF|44CHigh Order Predicted Differences|9C Rnoise|10CStiff|13CBeta|";
// Its widths must match the heading: 5, 3, 3, three of 8, 24, four of 11, 9, 10 and 13. One row
// uses up 3 integers and 11 reals.
const char* const kova4 = "$FI5$2FI3$3FE8.1$FD$4FE11.3$FE9.1$FE10.2$FE13.5";
// The column between $Y and $y takes one integer per repetition through $I, so the heading call
// needs as many idat values as the repeat count.
const char* const kova5 = "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF$Y|11CD$I$y|9C Rnoise|10CStiff|13CBeta|";
// With a repeat count of 4 this prints the same fields as kova4, but the count comes from ix at
// run time.
const char* const kova6 = "$FI5$2FI3$3FE8.1$FD$Y$FE11.3$y$FE9.1$FE10.2$FE13.5";

tably_ty demo_record() {
  tably_ty e;
  set_ename(e, "cttably");
  e.line_len = 75;
  return e;
}

struct row {
  std::vector<int32_t> idat;
  std::vector<double> rdat;
};

// Calls 26 to 30: the heading with a 44-character column, three rows, $B.
TEST(KovaTables, HeadingWithAWideColumn) {
  tt::capture cap;
  tably_ty e = demo_record();
  tably(e, kova3);
  // The first entry is the label width, repeated at the start of every later section. The columns
  // through F end at 59, and 44 more would pass 75. The second section is 5 + 44 + 9 + 10 = 68,
  // where Beta's 13 would make 81, so the third is 5 + 13 = 18.
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)), (std::vector<int32_t>{5, 59, 68, 18, 0, 0, 0}));
  EXPECT_EQ(e.brk_lines, 2);
  const row rows[] = {
      {{1, 6, 1},
       {0.0071, 1.0, 1e-09, 0.99332068, 2.392e-06, -2.223e-08, -8.231e-09, -3.193e-09, 1.1e-08, 0.0, 4.36246}},
      {{2, 7, 1},
       {0.00028, 0.0081, 1e-09, -0.093828367, -1.307e-07, 1.103e-09, 2.654e-10, 2.654e-10, 4.4e-09, 0.0,
        6.09012}},
      {{3, 7, 1},
       {0.00024, 0.0069, 1e-09, -0.047748202, -9.342e-08, 8.125e-10, 2.265e-10, 2.265e-10, 7.3e-09, 0.0,
        6.09012}}};
  for (const row& r : rows) tably(e, kova4, {.idat = r.idat, .rdat = r.rdat});
  const lines first = {
      "    I KQ LI    E      EI      EPS              F           ",
      "    1  6  1 7.1E-03 1.0E+00 1.0E-09  9.9332067999999996E-01",
      "    2  7  1 2.8E-04 8.1E-03 1.0E-09 -9.3828366999999996E-02",
      "    3  7  1 2.4E-04 6.9E-03 1.0E-09 -4.7748201999999997E-02"};
  // Only the first section is out at this point; the later ones are held back until $B ends the
  // table.
  EXPECT_EQ(cap.lines(), first);
  tably(e, "$B");
  // The capture accumulates, so the final check covers the earlier lines too.
  lines all = first;
  for (const char* s : {
           "    I      High Order Predicted Differences        Rnoise    Stiff  ",
           "    1  2.392E-06 -2.223E-08 -8.231E-09 -3.193E-09  1.1E-08  0.00E+00",
           "    2 -1.307E-07  1.103E-09  2.654E-10  2.654E-10  4.4E-09  0.00E+00",
           "    3 -9.342E-08  8.125E-10  2.265E-10  2.265E-10  7.3E-09  0.00E+00",
           "    I     Beta    ",
           "    1  4.36246E+00",
           "    2  6.09012E+00",
           "    3  6.09012E+00"})
    all.push_back(s);
  EXPECT_EQ(cap.lines(), all);
  EXPECT_EQ(e.errcnt, 0) << "no input error";
  EXPECT_EQ(e.lentry, 1);
}

// Calls 34 to 38: the heading repeats the column "D$I" ix(1) = 4 times, the
// rows repeat their field with $Y...$y.
TEST(KovaTables, HeadingWithRepeatedColumns) {
  tt::capture cap;
  tably_ty e = demo_record();
  const int32_t ix[] = {4};
  const int32_t idat[] = {6, 7, 8, 9};
  tably(e, kova5, {.idat = idat, .ix = ix});
  // Here the repeated columns can be split: 59 + 11 = 70 leaves no room for a second one within
  // 75. The other three go to the next section, 5 + 33 + 9 + 10 + 13 = 70.
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)), (std::vector<int32_t>{5, 70, 70, 0, 0, 0, 0}));
  EXPECT_EQ(e.brk_lines, 1);
  const row rows[] = {
      {{1, 7, 0},
       {0.0051, 0.073, 1e-09, 0.98817022, -8.535e-08, -2.466e-08, 4.624e-09, 4.624e-09, 9.3e-09, 0.0, 3.5572}},
      {{2, 7, 0},
       {0.0026, 0.037, 1e-09, -0.12463414, -3.498e-07, 6.896e-09, 2.973e-09, 1.733e-09, 3e-08, 0.0, 3.5572}},
      {{3, 7, 0},
       {0.0015, 0.021, 1e-09, -0.063317119, -2.503e-07, 4.775e-09, 1.885e-09, 8.272e-10, 3.4e-08, 0.0,
        3.5572}}};
  // Each row passes ix again, as its own $Y needs the count, which must equal the heading's to
  // keep fields under their columns.
  for (const row& r : rows) tably(e, kova6, {.idat = r.idat, .rdat = r.rdat, .ix = ix});
  tably(e, "$B");
  EXPECT_EQ(cap.lines(),
            (lines{"    I KQ LI    E      EI      EPS              F                D6    ",
                   "    1  7  0 5.1E-03 7.3E-02 1.0E-09  9.8817021999999999E-01 -8.535E-08",
                   "    2  7  0 2.6E-03 3.7E-02 1.0E-09 -1.2463414000000000E-01 -3.498E-07",
                   "    3  7  0 1.5E-03 2.1E-02 1.0E-09 -6.3317119000000005E-02 -2.503E-07",
                   "    I     D7         D8         D9      Rnoise    Stiff       Beta    ",
                   "    1 -2.466E-08  4.624E-09  4.624E-09  9.3E-09  0.00E+00  3.55720E+00",
                   "    2  6.896E-09  2.973E-09  1.733E-09  3.0E-08  0.00E+00  3.55720E+00",
                   "    3  4.775E-09  1.885E-09  8.272E-10  3.4E-08  0.00E+00  3.55720E+00"}));
  EXPECT_EQ(e.errcnt, 0) << "no input error";
}

}  // namespace
