// $V and $W: field choice over the whole rest of the array, index labels with
// the $O start option, the first line after pending text (alignment gap, the
// first $W element in the gap), labelled lines, and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <tably/tably.hpp>
#include "support.hpp"

using namespace tably_d_m;
using lines_t = std::vector<std::string>;
using tt::contains_in_order;
using tt::join;

namespace {

const std::vector<double> rdat6 = {0,           -0.0,           17.123456789, -0.17123456789,
                                   4123456.789, 0.0003123456789};
const std::vector<int32_t> idat16 = {0, 0,   17, -17, 8922, -8922, 7,  123,
                                     5, -12, 16, -26, 13,   267,   48, 9};
const std::vector<double> close5 = {9.994, 9.9996, 0.99994999, 0.999999999999999, 9.99949999};
const std::vector<double> row2 = {-12.4375, -12.0625, -0.9375, -4.4375, -7.4375,
                                  -9.5625,  19.0625,  5.5625,  -2.4375, -7.0625,
                                  39.0625,  15.5625,  2.5625,  -4.5625, 59.0625};

// A gap element that is negative, on a vector that needs labelled lines:
// idat = (-5, 100, ..., 118); "abcd:" is followed by one blank and -5 ending
// at the grid column 8, then 13 elements of width 5; the rest under "15:".
lines_t gap_negative_expected() {
  // The label "15:" follows from the count: -5 and the 13 values 100 to 112 make 14 elements on
  // the first line. These end at column 8 + 13 * 5 = 73, and a further one would need 78, more
  // than the line length of 75.
  std::string l1 = "abcd: -5", l2 = "15:";
  for (int v = 100; v <= 112; ++v) l1 += "  " + std::to_string(v);
  for (int v = 113; v <= 118; ++v) l2 += "  " + std::to_string(v);
  return {l1, l2};
}
// Twenty elements, so the labels have two digits. The values and the split at 112 in
// gap_negative_expected() depend on each other and must be changed together.
std::vector<int32_t> gap_negative_data() {
  std::vector<int32_t> d = {-5};
  for (int v = 100; v <= 118; ++v) d.push_back(v);
  return d;
}

}  // namespace

TEST(Vectors, LayoutsAtLineLength75) {
  const tt::output_case cases[] = {
      {"reals from -3, short-exponent field, negative zero keeps its sign",
       {.rec = {.line_len = 75, .fpprec = 8},
        .text = "rdat as a vector with a starting index of -3:$V$O-3",
        .rdat = rdat6},
       {"rdat as a vector with a starting index of -3:  0.0000000E+0 -0.0000000E+0",
        "-1:  1.7123457E+1 -1.7123457E-1  4.1234568E+6  3.1234568E-4"}},
      {"integers after text: one blank of alignment",
       {.rec = {.line_len = 75}, .text = "An idat as a vector:$W", .idat = idat16},
       {"An idat as a vector:      0     0    17   -17  8922 -8922     7   123     5",
        "10:   -12    16   -26    13   267    48     9"}},
      {"integers from 10: the first element goes into the alignment gap",
       {.rec = {.line_len = 75}, .text = "Same with offset:$W$O10", .idat = idat16},
       {"Same with offset:   0     0    17   -17  8922 -8922     7   123     5   -12",
        "20:    16   -26    13   267    48     9"}},
      {"integers at the start of a line: every line labelled",
       {.rec = {.line_len = 75}, .text = "$W", .idat = idat16},
       {" 1:     0     0    17   -17  8922 -8922     7   123     5   -12    16   -26",
        "13:    13   267    48     9"}},
      {"close-call reals all fit after the text",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "Then last rdat:$V", .rdat = close5},
       {"Then last rdat:  9.9940  9.9996  0.9999  1.0000  9.9995"}},
      {"close-call reals at the start of a line",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "$V", .rdat = close5},
       {"1:  9.9940  9.9996  0.9999  1.0000  9.9995"}},
      {"field too narrow for a leading zero",
       {.rec = {.line_len = 75, .fpprec = 4},
        .text = "test1: $V",
        .rdat = std::vector<double>{0.123, 0.124, 0.125, 0.126, 0.127}},
       {"test1:  .1230 .1240 .1250 .1260 .1270"}},
      {"grid column equals the text length: no blank added",
       {.rec = {.line_len = 75, .fpprec = 6}, .text = "Row 2 of rmat:$V", .rdat = row2},
       {"Row 2 of rmat: -12.437500 -12.062500  -0.937500  -4.437500  -7.437500",
        " 6:  -9.562500  19.062500   5.562500  -2.437500  -7.062500  39.062500",
        "12:  15.562500   2.562500  -4.562500  59.062500"}},
      {"negative first element in the gap",
       {.rec = {.line_len = 75}, .text = "abcd:$W", .idat = gap_negative_data()},
       gap_negative_expected()},
      {"zeros and positive values print by magnitude",
       {.rec = {.line_len = 75, .fpprec = 4},
        .text = "x:$V",
        .rdat = std::vector<double>{0, -0.0, 2.5}},
       {"x: 0.000 0.000 2.500"}},
      {"only zeros: fixed field of width 3",
       {.rec = {.line_len = 75}, .text = "z:$V", .rdat = std::vector<double>{0, -0.0, 0}},
       {"z:  0.  0.  0."}},
      {"a NaN neither widens the field nor adds a sign",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "v:$V",
        .rdat = std::vector<double>{1.5, std::numeric_limits<double>::quiet_NaN(), 2.5}},
       {"v: 1.5 NaN 2.5"}},
      {"a NaN among negatives",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "v:$V",
        .rdat = std::vector<double>{1.5, std::numeric_limits<double>::quiet_NaN(), -2.5}},
       {"v:  1.5  NaN -2.5"}},
      // An infinity is sized as the largest double (scientific, 9 wide with
      // the sign position) and prints "Infinity" in it; the NaN-free
      // neighbours share the field.
      {"vector holding an infinity",
       {.rec = {.line_len = 75},
        .text = "$D3x:$V",
        .rdat = std::vector<double>{1, std::numeric_limits<double>::infinity(), -2}},
       {"x:  1.00E+00  Infinity -2.00E+00"}},
      {"alignment column past the line length: text and padding alone",
       {.rec = {.line_len = 40, .fpprec = 2},
        .text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmn$V",
        .rdat = std::vector<double>{1.5, 2.5}},
       {"abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "1: 1.5 2.5"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

// The first line never passes the line length.  "Pending, 15 chars" is 17
// characters; the elements of (1, 22, 333, 4444, 55555) are 6 wide and the
// labels 2, so the grid column after the text is 20: up to a line length of
// 19 the first element cannot end there and starts the labelled lines, and
// the padding stops at the line length.
TEST(Vectors, FirstLineWithinTheLineLength) {
  const std::vector<int32_t> five = {1, 22, 333, 4444, 55555};
  const std::vector<double> fiver = {1, 22, 333, 4444, 55555};
  const tt::output_case cases[] = {
      {"integer gap element past the line length",
       {.rec = {.line_len = 17}, .text = "Pending, 15 chars$W", .idat = five},
       {"Pending, 15 chars", "1:     1    22", "3:   333  4444", "5: 55555"}},
      {"one short of the grid column",
       {.rec = {.line_len = 19}, .text = "Pending, 15 chars$W", .idat = five},
       {"Pending, 15 chars  ", "1:     1    22", "3:   333  4444", "5: 55555"}},
      {"the gap element ends at the line length",
       {.rec = {.line_len = 20}, .text = "Pending, 15 chars$W", .idat = five},
       {"Pending, 15 chars  1", "2:    22   333  4444", "5: 55555"}},
      {"real padding stops at the line length",
       {.rec = {.line_len = 19, .fpprec = 5}, .text = "Pending, 15 chars$V", .rdat = fiver},
       {"Pending, 15 chars  ", "1: 1.0000E+0", "2: 2.2000E+1", "3: 3.3300E+2", "4: 4.4440E+3",
        "5: 5.5555E+4"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

TEST(Vectors, LabelsAndTheOOption) {
  // Ten digits, a sign and the separating blank make 12. Behind a label of 3 characters three
  // elements end at column 39, so at line length 40 the second line starts with the fourth
  // element, whose index is -3 + 3 = 0 and whose label is "+0:".
  const std::vector<int32_t> wide = {-1000000000, 1, 2, 3, 4, 5};  // element width 12
  const tt::output_case cases[] = {
      {"negative start: signed labels, '+' from zero",
       {.rec = {.line_len = 40}, .text = "$W$O-3", .idat = wide},
       {"-3: -1000000000           1           2", "+0:           3           4           5"}},
      {"negative start, one element per line: labels -3: to +2:",
       {.rec = {.line_len = 40},
        .text = "$V$O-3",
        .rdat = std::vector<double>{-1.5, -2.5, -3.5, -4.5, -5.5, -6.5}},
       {"-3: -1.500000000000000", "-2: -2.500000000000000", "-1: -3.500000000000000",
        "+0: -4.500000000000000", "+1: -5.500000000000000", "+2: -6.500000000000000"}},
      {"$O0 starts at zero",
       {.rec = {.line_len = 75}, .text = "$W$O0", .idat = idat16},
       {" 0:     0     0    17   -17  8922 -8922     7   123     5   -12    16   -26",
        "12:    13   267    48     9"}},
      {"$O without digits gives 1; the text goes on after the O",
       {.rec = {.line_len = 75}, .text = "$W$Ox", .idat = idat16},
       {" 1:     0     0    17   -17  8922 -8922     7   123     5   -12    16   -26",
        "13:    13   267    48     9", "x"}},
      {"a vector always ends the line",
       {.rec = {.line_len = 75, .fpprec = 2}, .text = "a:$V b", .rdat = std::vector<double>{1.5}},
       {"a: 1.5", " b"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

// An array that is present but has no elements left is not an error: the message takes the place
// of the vector behind the pending text, and the line ends there, so " more" starts a new one. An
// array missing from the call is a fault instead, covered by the next test.
TEST(Vectors, EmptyVector) {
  EXPECT_EQ(tt::run({.rec = {.line_len = 75, .fpprec = 2},
                     .text = "$V x=$V more",
                     .rdat = std::vector<double>{1.5}}),
            (lines_t{"1: 1.5", " x=Vector is empty.", " more"}));
  EXPECT_EQ(tt::run({.rec = {.line_len = 75}, .text = "$V", .rdat = std::vector<double>{}}),
            (lines_t{"Vector is empty."}));
  EXPECT_EQ(tt::run({.rec = {.line_len = 75}, .text = "w: $W", .idat = std::vector<int32_t>{}}),
            (lines_t{"w: Vector is empty."}));
  // A second vector finds the array used up.
  EXPECT_EQ(tt::run({.rec = {.line_len = 75}, .text = "$W$W", .idat = std::vector<int32_t>{4, 5}}),
            (lines_t{"1: 4 5", "Vector is empty."}));
}

TEST(Vectors, FaultsAreReportedWithTheirDetail) {
  const tt::report_case cases[] = {
      {"$V without rdat",
       {.rec = {.line_len = 75}, .text = "$V"},
       {"$R used, but the call does not contain rdat"}},
      {"$W without idat",
       {.rec = {.line_len = 75}, .text = "$W"},
       {"$I used, but the call does not contain idat"}},
      {"a labelled line cannot hold one real",
       {.rec = {.line_len = 40, .fpprec = -40}, .text = "$V", .rdat = std::vector<double>{123.0}},
       {"Current numbers require a line length of 47 but your line length is only 40.",
        "Increase the line length or decrease the number of digits."}},
      {"a labelled line cannot hold one integer",
       {.rec = {.line_len = 10}, .text = "$W", .idat = std::vector<int32_t>{12345678}},
       {"Current numbers require a line length of 11 but your line length is only 10.",
        "Increase the line length or decrease the number of digits."}},
      {"$O at the very end is not an option",
       {.rec = {.line_len = 75}, .text = "$W$O", .idat = std::vector<int32_t>{1}},
       {"$O is only allowed as part of vector or matrix output."}},
  };
  for (const auto& tc : cases) tt::check_report(tc);
}

TEST(Vectors, LineLengthReportComesAfterTheFirstLine) {
  // Fixed field of width 42 (1 + 40 + 1), element width 43; labels 2 wide.
  // No element fits after "ab:": the text goes out with its padding towards
  // the grid column 45, which stops at the line length, then the labelled
  // line cannot hold one element.
  const lines_t got = tt::run({.rec = {.line_len = 40, .fpprec = -40, .lstop = 4},
                               .text = "ab:$V",
                               .rdat = std::vector<double>{1.0, 2.0}});
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "ab:" + tt::rep(' ', 37));
  EXPECT_TRUE(contains_in_order(
      got, {"Current numbers require a line length of 45 but your line length is only 40."}))
      << join(got);
}

// The magnitude 2147483648 is one more than int32_t can hold, so a width taken from a negated
// 32-bit value would overflow. The field needs 11 characters, which puts 11 blanks in front of the
// 7.
TEST(Vectors, MostNegativeIntegerHasRoomForItsDigits) {
  EXPECT_EQ(tt::run({.rec = {.line_len = 75},
                     .text = "$W",
                     .idat = std::vector<int32_t>{std::numeric_limits<int32_t>::min(), 7}}),
            (lines_t{"1: -2147483648           7"}));
}

TEST(Vectors, LongLinesHoldMoreThan99Elements) {
  // 200 one-digit integers (element width 2), labels 3 wide plus colon, line
  // length 249: (249 - 4) / 2 = 122 elements on the first labelled line.
  const std::vector<int32_t> d(200, 7);
  // The first line ends at column 4 + 122 * 2 = 248; one more element would need 250. The
  // remaining 78 elements go under label 123.
  const lines_t got = tt::run({.rec = {.line_len = 249}, .text = "$W", .idat = d});
  // Labels are right-aligned to the width of the largest index, 200, hence the two blanks before
  // the 1.
  std::string l1 = "  1:", l2 = "123:";
  for (int k = 0; k < 122; ++k) l1 += " 7";
  for (int k = 122; k < 200; ++k) l2 += " 7";
  EXPECT_EQ(got, (lines_t{l1, l2}));
}
