// Tables with column headings: heading layout, sections, the held-back
// sections printed when the table ends, and the table's input errors.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

using tt::cat;
using tt::rj;

// The table of the line-length-40 example: label column 4, five columns of 10.
const std::string abcde_heading = "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|";
std::string abcde_row(int n) {
  std::string s = rj(std::to_string(n), 4);
  for (char col : std::string("abcde")) s += rj(col + std::to_string(n), 10);
  return s;
}
std::string abc(const std::string& label, int n) {
  std::string s = rj(label, 4);
  for (char col : std::string("abc"))
    s += rj(n ? col + std::to_string(n) : std::string(1, col), 10);
  return s;
}
std::string de(const std::string& label, int n) {
  std::string s = rj(label, 4);
  for (char col : std::string("de")) s += rj(n ? col + std::to_string(n) : std::string(1, col), 10);
  return s;
}

TEST(Table, FiveColumnsInTwoSectionsAtLineLength40) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  EXPECT_EQ(cap.lines(), lines{abc("N", 0)}) << "the heading's first section appears at once";
  EXPECT_EQ(e.lentry, -3);
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)),
            (std::vector<int32_t>{4, 34, 24, 0, 0, 0, 0}));
  EXPECT_EQ(e.brk_lines, 1);
  EXPECT_NE(e.sunit, 0);

  tably(e, abcde_row(1));
  EXPECT_EQ(e.lentry, -1);
  tably(e, abcde_row(2));
  EXPECT_EQ(cap.lines(), (lines{abc("N", 0), abc("1", 1), abc("2", 2)}));

  tably(e, "$B");
  const lines all = {abc("N", 0), abc("1", 1), abc("2", 2), de("N", 0), de("1", 1), de("2", 2)};
  EXPECT_EQ(cap.lines(), all);
  EXPECT_EQ(all[0], "   N         a         b         c");
  EXPECT_EQ(all[3], "   N         d         e");
  // The record is reset and the store is gone.
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.ounit, e.munit);
  EXPECT_EQ(e.lenlin, 40);
  EXPECT_EQ(e.kdf, e.fpprec);
  EXPECT_EQ(e.sunit, 0);
  EXPECT_EQ(e.brk_lines, 0);
}

// The last row and $B in one call: the row is cut into its sections first.
TEST(Table, RowEndedByBInTheSameCall) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, abcde_row(2) + "$B");
  EXPECT_EQ(cap.lines(),
            (lines{abc("N", 0), abc("1", 1), abc("2", 2), de("N", 0), de("1", 1), de("2", 2)}));
}

struct heading_case {
  const char* name;
  int32_t line_len;
  int32_t fpprec;
  std::string text;
  lines at_once;  // lines printed by the heading call
  lines at_end;   // further lines printed by "$B"
  std::vector<int32_t> tbrk;
};

void PrintTo(const heading_case& c, std::ostream* os) { *os << c.name; }

class Heading : public ::testing::TestWithParam<heading_case> {};

TEST_P(Heading, LaysOutColumnsAndSections) {
  const auto& p = GetParam();
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = p.line_len, .fpprec = p.fpprec, .lstop = 4});
  tably(e, p.text);
  EXPECT_EQ(cap.lines(), p.at_once);
  EXPECT_EQ(std::vector<int32_t>(e.tbrk, e.tbrk + 7), p.tbrk);
  const bool held = p.tbrk[2] != 0;
  EXPECT_EQ(e.sunit != 0, held) << "a scratch store only for held-back sections";
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), cat({p.at_once, p.at_end}));
  EXPECT_EQ(e.sunit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Heading,
    ::testing::Values(heading_case{"centring",
                                   128,
                                   16,
                                   "$H|4CN|10Cab|9Cxyz|10Lleft|",
                                   {"  N     ab       xyz   left      "},
                                   {},
                                   {4, 33, 0, 0, 0, 0, 0}},
                      heading_case{"right, left and centre with odd slack",
                                   128,
                                   16,
                                   "$H|3RN|6Lab|6Cabc|5Rx|",
                                   {"  Nab      abc     x"},
                                   {},
                                   {3, 20, 0, 0, 0, 0, 0}},
                      heading_case{"no width or 0 is kdf + 8",
                                   128,
                                   6,
                                   "$H|3RN|CF|0Lg|",
                                   {"  N" + rep(' ', 7) + "F" + rep(' ', 6) + "g" + rep(' ', 13)},
                                   {},
                                   {3, 31, 0, 0, 0, 0, 0}},
                      // Digits above 16 are used as 16: the column is 24 wide, also when
                      // kdf + 8 would pass the largest integer.
                      heading_case{"no width with more than 16 digits",
                                   128,
                                   40,
                                   "$H|3RN|CF|",
                                   {"  N" + rep(' ', 12) + "F" + rep(' ', 11)},
                                   {},
                                   {3, 27, 0, 0, 0, 0, 0}},
                      heading_case{"no width with the largest digit count",
                                   128,
                                   INT32_MAX,
                                   "$H|3RN|CF|",
                                   {"  N" + rep(' ', 12) + "F" + rep(' ', 11)},
                                   {},
                                   {3, 27, 0, 0, 0, 0, 0}},
                      heading_case{"exactly the line length",
                                   40,
                                   16,
                                   "$H|4RN|36Ra|",
                                   {"   N" + rj("a", 36)},
                                   {},
                                   {4, 40, 0, 0, 0, 0, 0}},
                      heading_case{"empty heading text ends the heading",
                                   128,
                                   16,
                                   "$H|4RN|10Ra|5R|10Rb|",
                                   {"   N         a"},
                                   {},
                                   {4, 14, 0, 0, 0, 0, 0}},
                      heading_case{"short spec closing the text ends the heading",
                                   128,
                                   16,
                                   "$H|4RN|10Ra|x|",
                                   {"   N         a"},
                                   {},
                                   {4, 14, 0, 0, 0, 0, 0}},
                      heading_case{"one column a section",
                                   40,
                                   16,
                                   "$H|4RN|30Ra|30Rb|30Rc|",
                                   {"   N" + rj("a", 30)},
                                   {"   N" + rj("b", 30), "   N" + rj("c", 30)},
                                   {4, 34, 34, 34, 0, 0, 0}},
                      heading_case{"the last column alone in its section",
                                   40,
                                   16,
                                   "$H|4RN|20Ra|20Rb|",
                                   {"   N" + rj("a", 20)},
                                   {"   N" + rj("b", 20)},
                                   {4, 24, 24, 0, 0, 0, 0}},
                      heading_case{"a line ended inside a column's text",
                                   128,
                                   16,
                                   "$H|4RN|10Ra$N|10Rb|",
                                   {"   Na", "|"},
                                   {},
                                   {4, 4, 0, 0, 0, 0, 0}},
                      heading_case{"text with a dollar",
                                   128,
                                   16,
                                   "$H|4RN|5R$$|",
                                   {"   N    $"},
                                   {},
                                   {4, 9, 0, 0, 0, 0, 0}}));

TEST(Table, HeadingTooShortPrintsNothing) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 128, .lstop = 4});
  tably(e, "$H|4RN|");  // five characters after H
  EXPECT_EQ(cap.lines(), lines{});
  EXPECT_EQ(e.lentry, 1);
  tably(e, "ab");
  EXPECT_EQ(cap.lines(), lines{"ab"});
}

// $Y ... $y around heading columns repeat them ix(1) times; 0 or less
// gives them once.
TEST(Table, RepeatedHeadingColumns) {
  const std::string text = "$H|4RN$Y|5Rx$y|5Ry|";
  struct rep_case {
    int32_t times;
    std::string want;
  };
  for (const rep_case& r : {rep_case{3, "   N    x    x    x    y"}, rep_case{1, "   N    x    y"},
                            rep_case{0, "   N    x    y"}, rep_case{-2, "   N    x    y"},
                            rep_case{INT32_MIN, "   N    x    y"}}) {
    tt::capture cap;
    tably_ty e = tt::record_with({.line_len = 128, .lstop = 4});
    const int32_t ix[] = {r.times};
    tably(e, text, {.ix = ix});
    EXPECT_EQ(cap.lines(), lines{r.want}) << r.times;
    EXPECT_EQ(e.tbrk[1], static_cast<int32_t>(r.want.size()));
    tably(e, "$B");
  }
}

// Twelve columns of 18 after a label of 4 at line length 40: six sections
// of two columns each.
std::string six_section_heading(int columns) {
  std::string s = "$H|4RN|";
  for (int k = 0; k < columns; ++k) s += "18R" + std::string(1, static_cast<char>('a' + k)) + "|";
  return s;
}
std::string pair_line(const std::string& label, int first, const std::string& suffix) {
  return rj(label, 4) + rj(std::string(1, static_cast<char>('a' + first)) + suffix, 18) +
         rj(std::string(1, static_cast<char>('a' + first + 1)) + suffix, 18);
}

TEST(Table, SixSectionsAreAccepted) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, six_section_heading(12));
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)),
            (std::vector<int32_t>{4, 40, 40, 40, 40, 40, 40}));
  EXPECT_EQ(e.brk_lines, 5);
  std::string row = "   1";
  for (int k = 0; k < 12; ++k) row += rj(std::string(1, static_cast<char>('a' + k)) + "1", 18);
  tably(e, row);
  tably(e, "$B");
  lines want;
  for (int s = 0; s < 6; ++s) {
    want.push_back(pair_line("N", 2 * s, ""));
    want.push_back(pair_line("1", 2 * s, "1"));
  }
  EXPECT_EQ(cap.lines(), want);
}

// A heading whose thirteenth column would open a seventh section.
TEST(Table, SeventhSectionIsTooLong) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  const std::string text = six_section_heading(13);
  tably(e, text);
  EXPECT_EQ(cap.lines(), cat({{pair_line("N", 0, "")},
                              tt::input_error_report("   Nm|", text.substr(text.size() - 41), text,
                                                     {"$H table is way too long"}, 40)}));
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.sunit, 0);
  EXPECT_EQ(e.errcnt, 1000001);
}

// A row of a six-section table that runs past its sixth section keeps the
// rest on the sixth section's line.
TEST(Table, RowPastTheSixthSectionStaysOnIt) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, six_section_heading(12));
  std::string row = "   1";
  for (int k = 0; k < 12; ++k) row += rj(std::string(1, static_cast<char>('a' + k)) + "1", 18);
  tably(e, row + "z and more");
  tably(e, "$B");
  lines want;
  for (int s = 0; s < 6; ++s) {
    want.push_back(pair_line("N", 2 * s, ""));
    want.push_back(pair_line("1", 2 * s, "1"));
  }
  want.back() += "z and more";
  EXPECT_EQ(cap.lines(), want);
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.sunit, 0);
}

struct error_case {
  const char* name;
  std::string text;
  std::optional<std::string> pending;  // the buffer shown by the report
  std::string excerpt;
  std::string detail;
  lines before = {};  // sections printed before the error
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.name; }

class HeadingError : public ::testing::TestWithParam<error_case> {};

TEST_P(HeadingError, IsReported) {
  const auto& p = GetParam();
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 128, .lstop = 4});
  tably(e, p.text);
  EXPECT_EQ(cap.lines(),
            cat({p.before, tt::input_error_report(p.pending, p.excerpt, p.text, {p.detail})}));
  EXPECT_EQ(e.lentry, 1) << "the table is over";
  EXPECT_EQ(e.sunit, 0);
  // The record prints ordinary text again.
  tably(e, "after");
  EXPECT_EQ(cap.lines().back(), "after");
}

INSTANTIATE_TEST_SUITE_P(
    Errors, HeadingError,
    ::testing::Values(
        error_case{"text wider than its column", "$H|4RN|3Rabcd|", "   Nabcd", "$H|4RN|3Rabcd|",
                   "$H text has insufficient room for heading"},
        error_case{"justification letter", "$H|4RN|10Xab|", "   Nab", "$H|4RN|10Xab|",
                   "C, R, or L (upper case) must be used for column justification and text "
                   "terminated with the special character.  You have a X."},
        error_case{"lower-case justification", "$H|4RN|10rab|", "   Nab", "$H|4RN|10rab|",
                   "C, R, or L (upper case) must be used for column justification and text "
                   "terminated with the special character.  You have a r."},
        error_case{"no closing special character", "$H|4RN|10Rab", "   N", "$H|4RN|10",
                   "$H text does not end with character following the $H, or no space for heading "
                   "info. after the special character."},
        error_case{"short spec inside the text", "$H|4RN|x|10Rab|", "   N", "$H|4RN|x|",
                   "$H text does not end with character following the $H, or no space for heading "
                   "info. after the special character."},
        error_case{"label column wider than the line", "$H|200RN|", rj("N", 200), "$H|200RN|",
                   "$H column is too wide for the line_length"},
        error_case{"label text longer than the line", "$H|200R" + rep('x', 130) + "|",
                   rep('x', 130) + "|", ("$H|200R" + rep('x', 130) + "|").substr(9),
                   "Two columns must appear before the end of line"},
        error_case{"column wider than the buffer", "$H|4RN|250Rx|", "   Nx", "$H|4RN|250Rx|",
                   "$H column is too wide for the line_length"},
        error_case{"label column wider than the buffer", "$H|251Rx|", "x", "$H|251Rx|",
                   "Two columns must appear before the end of line"},
        error_case{"column wider than a section",
                   "$H|4RN|10Ra|125Rb|",
                   "   N" + rj("b", 125),
                   "$H|4RN|10Ra|125Rb|",
                   "$H column is too wide for the line_length",
                   {"   N         a"}}));

TEST(Table, HeadingInARowIsAnError) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 128, .lstop = 4});
  tably(e, "$H|4RN|10Ra|");
  tably(e, "   1$H|4RN|");
  // The table is finished first: the row's text so far is its last line.
  EXPECT_EQ(cap.lines(),
            cat({{"   N         a", "   1"},
                 tt::input_error_report(
                     std::nullopt, "   1$H|4", "   1$H|4RN|",
                     {"Are you starting a table without ending a previous one with $B?"})}));
  EXPECT_EQ(e.lentry, 1);
}

// $E in a table ends it: the held-back sections come before the message.
TEST(Table, ErrorMessageFinishesTheTable) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, "$E04Message body");
  EXPECT_EQ(cap.lines(),
            (lines{abc("N", 0), abc("1", 1), de("N", 0), de("1", 1), "Message body", ""}));
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.sunit, 0);
  EXPECT_EQ(e.errcnt, 1);
}

// The message that ends a table is framed at the record's line length, not
// at the width of the table's first section (34 here): its rules, its
// body's lines and the final line of a stop are 40 wide.
TEST(Table, AMessageThatEndsATableIsFramedAtTheLineLength) {
  const std::string rule40 = tt::rep('$', 40);
  {
    tt::capture cap;
    tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
    tably(e, abcde_heading);
    tably(e, abcde_row(1));
    tably(e, "$E34The body is longer than the first section.");
    EXPECT_EQ(cap.lines(), (lines{abc("N", 0), abc("1", 1), de("N", 0), de("1", 1), "", rule40,
                                  tt::header("Undefined", 3, 4, 0),
                                  "The body is longer than the first", "section.", rule40, ""}));
  }
  const auto r = tt::run_in_child([] {
    tably_ty e = tt::record_with({.line_len = 40});
    tably(e, abcde_heading);
    tably(e, abcde_row(1));
    tably(e, "$E56Fatal.");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, (lines{abc("N", 0), abc("1", 1), de("N", 0), de("1", 1), "", rule40,
                            tt::header("Undefined", 5, 6, 0), "Fatal.",
                            "There have been no errors prior to this one.",
                            "$$$$ Fatal error -- Program stopped. $$$"}));
}

// Rows that stop short of the last section, or run past it, leave the
// held-back blocks of the other rows aligned: missing lines are blank, and
// what a row prints past the last section stays on that section's line.
TEST(Table, HeldBackLinesStayAlignedByRow) {
  auto cols = [](const std::string& label, const std::string& letters, int n) {
    std::string s = rj(label, 4);
    for (char c : letters) s += rj(n ? c + std::to_string(n) : std::string(1, c), 15);
    return s;
  };
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, "$H|4RN|15Ra|15Rb|15Rc|15Rd|15Re|15Rf|");
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 4)), (std::vector<int32_t>{4, 34, 34, 34}));
  tably(e, cols("1", "abcdef", 1));
  tably(e, cols("2", "abc", 2));                      // ends in section 2
  tably(e, cols("3", "abcdef", 3) + "xxxxx$$yyyyy");  // runs past section 3
  tably(e, cols("4", "abcdef", 4));
  tably(e, cols("5", "abcdef", 5) + rep('z', 40) + "$B");  // past the end, then $B
  EXPECT_EQ(cap.lines(),
            (lines{cols("N", "ab", 0), cols("1", "ab", 1), cols("2", "ab", 2), cols("3", "ab", 3),
                   cols("4", "ab", 4), cols("5", "ab", 5), cols("N", "cd", 0), cols("1", "cd", 1),
                   cols("2", "c", 2) + rep(' ', 15), cols("3", "cd", 3), cols("4", "cd", 4),
                   cols("5", "cd", 5), cols("N", "ef", 0), cols("1", "ef", 1), rep(' ', 34),
                   cols("3", "ef", 3) + "xxxxx$yyyyy", cols("4", "ef", 4),
                   cols("5", "ef", 5) + rep('z', 40)}));
}

// A row that ends in its first section, in the same call as $B, gets blank
// held-back lines.
TEST(Table, ShortLastRowGetsBlankHeldBackLines) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, "   2        a2$B");
  EXPECT_EQ(cap.lines(), (lines{abc("N", 0), abc("1", 1), "   2        a2", de("N", 0), de("1", 1),
                                rep(' ', 24)}));
}

// A row that ends in its first section, in a call of its own, gets blank
// held-back lines and does not shift the rows after it.
TEST(Table, ShortRowInItsOwnCallKeepsLaterRowsAligned) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, "   2        a2");
  tably(e, abcde_row(3));
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{abc("N", 0), abc("1", 1), "   2        a2", abc("3", 3), de("N", 0),
                                de("1", 1), rep(' ', 24), de("3", 3)}));
}

// $N in a row ends a first-section line of its own: it gets a blank
// held-back line, and the text after it is a row of its own.
TEST(Table, NewLineInARowKeepsTheBlocksAligned) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, "   2        a2$N" + abcde_row(3));
  tably(e, abcde_row(4));
  tably(e, "$B");
  EXPECT_EQ(cap.lines(),
            (lines{abc("N", 0), abc("1", 1), "   2        a2", abc("3", 3), abc("4", 4), de("N", 0),
                   de("1", 1), rep(' ', 24), de("3", 3), de("4", 4)}));
}

// $N in a held-back section: both lines of the row's second section are
// printed in that section's block.
TEST(Table, NewLineInAHeldBackSectionKeepsBothLines) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, abcde_heading);
  tably(e, "   1        a1        b1        c1        d1$N        e1");
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{abc("N", 0), abc("1", 1), de("N", 0),
                                "   1        d1" + rep(' ', 10), "        e1" + rep(' ', 14)}));
}

// A one-section table whose row runs past it prints the row whole and needs
// no store; the next table starts from an empty store.
TEST(Table, EachTableStartsWithAnEmptyStore) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
  tably(e, "$H|4RN|10Ra|");
  tably(e, "   1        a1 and more text beyond the table");
  EXPECT_EQ(e.brk_lines, 0);
  EXPECT_EQ(e.sunit, 0);
  tably(e, "$B");
  EXPECT_EQ(cap.lines(),
            (lines{"   N         a", "   1        a1 and more text beyond the table"}));
  tably(e, abcde_heading);
  tably(e, abcde_row(1));
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{"   N         a", "   1        a1 and more text beyond the table",
                                abc("N", 0), abc("1", 1), de("N", 0), de("1", 1)}));
}

// The default thresholds stop the program at an input error in a heading.
TEST(Table, HeadingErrorStopsWithDefaultThresholds) {
  auto r = tt::run_in_child([] {
    tably_ty e;
    tably(e, unchecked("$H|4RN|3Rabcd|"));
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[r.lines.size() - 3], "$H text has insufficient room for heading");
  EXPECT_EQ(r.lines.back(), "$$$$ Fatal error -- Program stopped. " + rep('$', 91));
}

// The tables of the demonstration program in the style of an integration
// program's output, at line length 75: headings with a column wider than a
// section and with repeated columns, and rows printed with user formats.
const char* const kova3 =
    "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF|44CHigh Order Predicted Differences|9C "
    "Rnoise|10CStiff|13CBeta|";
const char* const kova4 = "$FI5$2FI3$3FE8.1$FD$4FE11.3$FE9.1$FE10.2$FE13.5";
const char* const kova5 =
    "$H|5RI|3RKQ|3RLI|8CE|8CEI|8CEPS|CF$Y|11CD$I$y|9C Rnoise|10CStiff|13CBeta|";
const char* const kova6 = "$FI5$2FI3$3FE8.1$FD$Y$FE11.3$y$FE9.1$FE10.2$FE13.5";

tably_ty integration_record() {
  tably_ty e;
  set_ename(e, "cttably");
  e.line_len = 75;
  return e;
}

struct integration_row {
  std::vector<int32_t> idat;
  std::vector<double> rdat;
};

// Calls 26 to 30: the heading with a 44-character column, three rows, $B.
TEST(Table, WideColumnInASectionOfItsOwnWithUserFormatRows) {
  tt::capture cap;
  tably_ty e = integration_record();
  tably(e, kova3);
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)),
            (std::vector<int32_t>{5, 59, 68, 18, 0, 0, 0}));
  EXPECT_EQ(e.brk_lines, 2);
  const integration_row rows[] = {{{1, 6, 1},
                                   {0.0071, 1.0, 1e-09, 0.99332068, 2.392e-06, -2.223e-08,
                                    -8.231e-09, -3.193e-09, 1.1e-08, 0.0, 4.36246}},
                                  {{2, 7, 1},
                                   {0.00028, 0.0081, 1e-09, -0.093828367, -1.307e-07, 1.103e-09,
                                    2.654e-10, 2.654e-10, 4.4e-09, 0.0, 6.09012}},
                                  {{3, 7, 1},
                                   {0.00024, 0.0069, 1e-09, -0.047748202, -9.342e-08, 8.125e-10,
                                    2.265e-10, 2.265e-10, 7.3e-09, 0.0, 6.09012}}};
  for (const integration_row& r : rows) tably(e, kova4, {.idat = r.idat, .rdat = r.rdat});
  const lines first = {"    I KQ LI    E      EI      EPS              F           ",
                       "    1  6  1 7.1E-03 1.0E+00 1.0E-09  9.9332067999999996E-01",
                       "    2  7  1 2.8E-04 8.1E-03 1.0E-09 -9.3828366999999996E-02",
                       "    3  7  1 2.4E-04 6.9E-03 1.0E-09 -4.7748201999999997E-02"};
  EXPECT_EQ(cap.lines(), first);
  tably(e, "$B");
  lines all = first;
  for (const char* s :
       {"    I      High Order Predicted Differences        Rnoise    Stiff  ",
        "    1  2.392E-06 -2.223E-08 -8.231E-09 -3.193E-09  1.1E-08  0.00E+00",
        "    2 -1.307E-07  1.103E-09  2.654E-10  2.654E-10  4.4E-09  0.00E+00",
        "    3 -9.342E-08  8.125E-10  2.265E-10  2.265E-10  7.3E-09  0.00E+00",
        "    I     Beta    ", "    1  4.36246E+00", "    2  6.09012E+00", "    3  6.09012E+00"})
    all.push_back(s);
  EXPECT_EQ(cap.lines(), all);
  EXPECT_EQ(e.errcnt, 0) << "no input error";
  EXPECT_EQ(e.lentry, 1);
}

// Calls 34 to 38: the heading repeats the column "D$I" ix(1) = 4 times, the
// rows repeat their field with $Y...$y.
TEST(Table, RepeatedColumnsInTheHeadingAndTheRows) {
  tt::capture cap;
  tably_ty e = integration_record();
  const int32_t ix[] = {4};
  const int32_t idat[] = {6, 7, 8, 9};
  tably(e, kova5, {.idat = idat, .ix = ix});
  EXPECT_EQ((std::vector<int32_t>(e.tbrk, e.tbrk + 7)),
            (std::vector<int32_t>{5, 70, 70, 0, 0, 0, 0}));
  EXPECT_EQ(e.brk_lines, 1);
  const integration_row rows[] = {{{1, 7, 0},
                                   {0.0051, 0.073, 1e-09, 0.98817022, -8.535e-08, -2.466e-08,
                                    4.624e-09, 4.624e-09, 9.3e-09, 0.0, 3.5572}},
                                  {{2, 7, 0},
                                   {0.0026, 0.037, 1e-09, -0.12463414, -3.498e-07, 6.896e-09,
                                    2.973e-09, 1.733e-09, 3e-08, 0.0, 3.5572}},
                                  {{3, 7, 0},
                                   {0.0015, 0.021, 1e-09, -0.063317119, -2.503e-07, 4.775e-09,
                                    1.885e-09, 8.272e-10, 3.4e-08, 0.0, 3.5572}}};
  for (const integration_row& r : rows) tably(e, kova6, {.idat = r.idat, .rdat = r.rdat, .ix = ix});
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

// A heading column whose text holds directives that write lines of their own
// ($V, $A): a section emitted on the way moved the column's start before
// the buffer, and laying the column out read and wrote outside it (seen
// under AddressSanitizer).  The heading stays within the buffer and the
// record works on afterwards.
TEST(Table, HeadingColumnWithLineWritingDirectivesStaysInTheBuffer) {
  const double rdat[] = {1.5, -2.25, 3.0};
  const double rmat[] = {1, 2, 3, 4};
  const int32_t ix[] = {1};
  tt::capture cap;
  tably_ty e;
  tably(e, "$H|RI|CE|C$Vabcdef$y$A|",
        {.rdat = std::span<const double>(rdat),
         .rmat = matrix_view<double>{rmat, 2, 2},
         .ix = std::span<const int32_t>(ix)});
  tably(e, "$B");
  for (const std::string& l : cap.lines()) EXPECT_LE(l.size(), 250u);
  tably(e, "after the table$N");
  const lines out = cap.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "after the table");
  EXPECT_EQ(e.lentry, 1);
}

// $H at the start of a line inside an open error message starts no table:
// the message keeps its levels and is closed as usual.
TEST(Table, NoHeadingInsideAnErrorMessage) {
  tt::capture cap;
  tably_ty e;
  tably(e, "$E34Body$N$H|4RN|10Ra|");
  EXPECT_EQ(cap.lines(), (lines{"", rep('$', 128),
                                "Undefined reports error: Stop level=3 Print level=4 Error index=0",
                                "Body", "|4RN|10Ra|", rep('$', 128), ""}));
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.errcnt, 1);
  EXPECT_EQ(e.maxerr, 34000);
  EXPECT_EQ(e.sunit, 0);
}

}  // namespace
