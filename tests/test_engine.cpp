// The scan, the plain directives, line breaking, tabs and units.
#include <gtest/gtest.h>

#include <climits>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

// One row of the tables below: tt::run prints text under the settings r and must give exactly the
// lines in want. The name only labels the row when it fails.
struct scan_case {
  const char* name;
  tt::settings r;
  std::string text;
  lines want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// scan_case. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const scan_case& c, std::ostream* os) { *os << c.name; }

class Scan : public ::testing::TestWithParam<scan_case> {};

// Both tables below run through this one body. Whole vectors are compared, so a missing empty line
// or an extra trailing blank fails a row just as a wrong letter does.
TEST_P(Scan, PrintsExactLines) {
  const auto& p = GetParam();
  EXPECT_EQ(tt::run(p.r, p.text), p.want) << p.name;
}

const std::string alpha = "abcdefghijklmnopqrstuvwxyz";

// With the spacing untouched, $T fills with blanks to the next multiple of 10: after "ab" that is
// 8 blanks, and after exactly 10 characters it is 10 more. $14T only moves the stops, so the 9
// characters of fpprec=16 then get 5 blanks. A count given to $L is held between 40 and 210, so 41
// letters are needed to see the lower limit and 211 to see the upper one. $K compares its count
// with dblev: at dblev 3, $K2 lets the text go on and $K4 ends it.
INSTANTIATE_TEST_SUITE_P(
    PlainDirectives, Scan,
    ::testing::Values(
        scan_case{"dollar", {}, "$$", {"$"}},
        scan_case{"dollar after digits", {}, "100$$", {"100$"}},
        scan_case{"blank count", {}, "$5 x", {"     x"}},
        scan_case{"tab at start", {}, "$Tx", {rep(' ', 10) + "x"}},
        scan_case{"tab mid line", {}, "ab$Tc", {"ab" + rep(' ', 8) + "c"}},
        scan_case{"tab on a multiple", {}, "abcdefghij$Tk", {"abcdefghij" + rep(' ', 10) + "k"}},
        scan_case{"tab spacing set by a count",
                  {},
                  "$14Tfpprec=16$Tline_len=128",
                  {"fpprec=16" + rep(' ', 5) + "line_len=128"}},
        scan_case{"tab spacing 0 acts as 1", {}, "$0Tab$Tc", {"ab c"}},
        scan_case{"empty line from $N", {}, "$N", {""}},
        scan_case{"$N twice", {}, "a$N$Nb", {"a", "", "b"}},
        scan_case{"nothing printed writes nothing", {}, "", {}},
        scan_case{"$B ignores the rest", {}, "ab$Bcd", {"ab"}},
        scan_case{"$C outside a message does nothing", {}, "ab$Ccd", {"abcd"}},
        scan_case{"$K drops the rest",
                  {.dblev = 3},
                  "$NJust printing part of text.$K2  And some more.$K4  But not all of it!",
                  {"", "Just printing part of text.  And some more."}},
        scan_case{"$L5 is 40",
                  {},
                  "$L5" + rep('a', 20) + " " + rep('b', 30),
                  {rep('a', 20), rep('b', 30)}},
        scan_case{"$L alone is 40", {}, "$L" + rep('a', 41), {rep('a', 40), "a"}},
        scan_case{"$L300 is 210", {}, "$L300" + rep('a', 211), {rep('a', 210), "a"}},
        scan_case{
            "complete call",
            {.line_len = 40},
            "Name:$Tvalue$NA rather long text that will not fit on one line of forty characters.",
            {"Name:     value", "A rather long text that will not fit on",
             "one line of forty characters."}}));

// A break uses up the one blank it falls on: 26 letters, two blanks and 13 letters make 41
// characters, so the line ends after the first blank. A blank early in the line is passed over:
// with one at column 5 the word is cut at column 40, as 5 + 35. Once $H marks are present, only
// they are break places: the first two groups need 21 + 1 + 21 = 43 columns, so the line ends at
// the mark, not inside the second group. The field line_len is held between 1 and 249, a wider
// range than that of $L.
INSTANTIATE_TEST_SUITE_P(
    LineBreaking, Scan,
    ::testing::Values(
        scan_case{
            "break at a blank",
            {.line_len = 40},
            "Each line of output is broken at a blank so that no line is longer than the line "
            "length.",
            {"Each line of output is broken at a blank", "so that no line is longer than the line",
             "length."}},
        scan_case{"exactly the line length", {.line_len = 40}, rep('a', 40), {rep('a', 40)}},
        scan_case{"one more breaks at the last blank",
                  {.line_len = 40},
                  rep('a', 25) + " " + rep('b', 15),
                  {rep('a', 25), rep('b', 15)}},
        scan_case{"blanks together keep the ones before the last",
                  {.line_len = 40},
                  alpha + "  abcdefghijklm  nopqrstu",
                  {alpha + " ", "abcdefghijklm  nopqrstu"}},
        scan_case{"long word cut hard",
                  {.line_len = 40},
                  rep('x', 50) + " yy",
                  {rep('x', 40), "xxxxxxxxxx yy"}},
        scan_case{"blank before the second half is not used",
                  {.line_len = 40},
                  "aaaa " + rep('b', 60) + " cc",
                  {"aaaa " + rep('b', 35), rep('b', 25) + " cc"}},
        scan_case{"trailing blanks beyond a break vanish",
                  {.line_len = 40},
                  rep('a', 40) + "     ",
                  {rep('a', 40)}},
        scan_case{"break marks",
                  {.line_len = 40},
                  "x = 1 2 3 4 5 6 7 8 9$H y = 10 11 12 13 14 15$H z = 16 17$H",
                  {"x = 1 2 3 4 5 6 7 8 9", "y = 10 11 12 13 14 15 z = 16 17"}},
        scan_case{"same without marks",
                  {.line_len = 40},
                  "x = 1 2 3 4 5 6 7 8 9 y = 10 11 12 13 14 15 z = 16 17",
                  {"x = 1 2 3 4 5 6 7 8 9 y = 10 11 12 13 14", "15 z = 16 17"}},
        scan_case{"control characters are letters",
                  {.line_len = 40},
                  rep('a', 30) + "\t" + rep('b', 20),
                  {rep('a', 30) + "\t" + rep('b', 9), rep('b', 11)}},
        scan_case{"line length 1 still makes progress", {.line_len = 1}, "ab c", {"a", "b", "c"}},
        scan_case{"line length 0 acts as 1", {.line_len = 0}, "ab", {"a", "b"}},
        scan_case{"line length 300 acts as 249",
                  {.line_len = 300},
                  rep('a', 260),
                  {rep('a', 249), rep('a', 11)}},
        scan_case{"long text in slices", {.line_len = 40}, rep('a', 1000), lines(25, rep('a', 40))},
        scan_case{"blank count past the buffer fills it",
                  {.line_len = 249},
                  "x$300 y",
                  {"x" + rep(' ', 248), "y"}}));

// Plain text goes to unit 6, standard output, through the record's
// default units.
TEST(Scan, PlainTextReachesUnit6) {
  tt::capture cap;
  tably_ty e;
  tably(e, "hello");
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"hello"});
}

// Each word takes 5 letters and a blank, so six words fit in 40 columns and the 100 words need 17
// lines. A break drops exactly one blank, so joining the lines with one blank each must give the
// text back. A lost or doubled character at any break would show in the comparison.
TEST(Scan, LongTextWithoutDirectivesIsBrokenIntoLines) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "word" + std::to_string(i % 10) + " ";
  lines out = tt::run({.line_len = 40}, text);
  ASSERT_GT(out.size(), 10u);
  std::string joined;
  for (auto& l : out) {
    EXPECT_LE(l.size(), 40u);
    joined += l + " ";
  }
  EXPECT_EQ(joined, text + " ");  // the last line keeps the text's trailing blank
}

TEST(Scan, InsertTextOfP) {
  EXPECT_EQ(tt::run({}, "[$P]", {.ptext = "abc"}), lines{"[abc]"});
  EXPECT_EQ(tt::run({}, "[$P]", {.ptext = ""}), lines{"[]"});
}

// The count is the first element of ix and is tested at $y, after the section has been printed, so
// zero, negative and empty counts still give one pass. INT32_MIN is there because counting down
// from it would overflow. In the nested case the inner $Y takes over the one repetition count: b
// comes three times, and the outer $y then finds nothing left to repeat.
TEST(Scan, RepeatedSectionRunsIx1Times) {
  std::vector<int32_t> three{3}, zero{0}, minus{-2}, none{}, most_negative{INT32_MIN};
  EXPECT_EQ(tt::run({}, "x$Yab$y", {.ix = three}), lines{"xababab"});
  EXPECT_EQ(tt::run({}, "x$Yab$y", {.ix = zero}), lines{"xab"});
  EXPECT_EQ(tt::run({}, "x$Yab$y", {.ix = minus}), lines{"xab"});
  EXPECT_EQ(tt::run({}, "x$Yab$y", {.ix = none}), lines{"xab"});
  EXPECT_EQ(tt::run({}, "x$Yab$y", {.ix = most_negative}), lines{"xab"});
  // Nested sections: the inner one restarts the repetition; nothing loops.
  EXPECT_EQ(tt::run({}, "$Ya$Yb$yc$y", {.ix = three}), lines{"abbbc"});
  // A $y with no section open prints nothing and repeats nothing.
  EXPECT_EQ(tt::run({}, "a$yb"), lines{"ab"});
}

TEST(Scan, DebugLevelZeroSkipsTextsWithoutE) {
  tt::capture cap;
  tably_ty e;
  e.dblev = 0;
  tably(e, "quiet");
  // The skipped call returns before the record is set up, so lentry keeps its initial 0. It
  // becomes 1 with the first text that is processed.
  EXPECT_EQ(e.lentry, 0);
  EXPECT_TRUE(cap.lines().empty());
  e.dblev = 3;
  tably(e, "loud");
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(cap.lines(), lines{"loud"});
}

TEST(Scan, SettingsLastUntilB) {
  tt::capture cap;
  // The unit has to be known before $U31 names it, since lines for an unknown unit go to standard
  // error.
  cap.add_unit(31);
  tably_ty e;
  // $7T sets the spacing and prints nothing; the later $T fills from column 1 to column 7, which
  // gives x, six blanks and y.
  tably(e, "$L50$U31$D5$7Tx$Ty");
  EXPECT_EQ(e.lenlin, 50);
  EXPECT_EQ(e.ounit, 31);
  EXPECT_EQ(e.kdf, 5);
  tably(e, "second");
  EXPECT_EQ(cap.unit_lines(31), (lines{"x      y", "second"}));
  tably(e, "$B");
  EXPECT_EQ(e.lenlin, 128);
  EXPECT_EQ(e.ounit, 6);
  EXPECT_EQ(e.kdf, 16);
  EXPECT_EQ(e.tabspa, 7);  // only a count changes the tab spacing
  EXPECT_EQ(e.lentry, 1);
  // The unit in force when the line is written decides where all of it goes. The bare $U returns
  // to the default unit before the line ends, so the a is not written to unit 31 either.
  tably(e, "$U31a$Ub");
  EXPECT_EQ(cap.unit_lines(31), (lines{"x      y", "second"}));
  EXPECT_EQ(cap.lines(), lines{"ab"});
}

TEST(Scan, LineLengthChangedInTheRecordRulesFromItsNextReset) {
  tt::capture cap;
  tably_ty e;
  // This first call copies line_len into the working length lenlin, 128 here. The change below is
  // therefore not seen until $B copies the field again.
  tably(e, "a");
  e.line_len = 40;
  tably(e, rep('b', 50));  // still 128
  tably(e, "$B");
  tably(e, rep('c', 50));
  EXPECT_EQ(cap.lines(), (lines{"a", rep('b', 50), rep('c', 40), rep('c', 10)}));
}

TEST(Units, UnknownUnitGoesToStandardError) {
  tt::capture cap;
  tably_ty e;
  tably(e, "$U4242lost?");
  EXPECT_EQ(cap.err_lines(), lines{"lost?"});
  EXPECT_TRUE(cap.lines().empty());
}

TEST(Units, NamedFileReplacesContents) {
  std::string path = tt::scratch_dir() + "/units_test.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("old contents\nmore\n", f);
    std::fclose(f);
  }
  // Starts non-zero so that the check for 0 below proves that open_unit stored a status.
  int32_t status = -1;
  int32_t u = open_unit(path.c_str(), status);
  ASSERT_NE(u, 0);
  EXPECT_EQ(status, 0);
  EXPECT_NE(u, 6);
  tably_ty e;
  e.munit = u;
  tably(e, "into the file$Nsecond");
  // The unit is closed before the file is read back, so that buffered lines have reached it.
  EXPECT_EQ(close_unit(u), 0);
  std::FILE* f = std::fopen(path.c_str(), "r");
  EXPECT_EQ(tt::read_lines(f), (lines{"into the file", "second"}));
  std::fclose(f);
  int32_t st2 = 0;
  EXPECT_EQ(open_unit("/nonexistent-dir/x/y.txt", st2), 0);
  EXPECT_NE(st2, 0);
}

TEST(Units, FreshUnitsAreDistinct) {
  int32_t st = 0;
  std::string a = tt::scratch_dir() + "/u_a.txt", b = tt::scratch_dir() + "/u_b.txt";
  // Both units are open at the same time here, so their numbers must differ.
  int32_t ua = open_unit(a.c_str(), st), ub = open_unit(b.c_str(), st);
  EXPECT_NE(ua, ub);
  EXPECT_NE(ua, 0);
  EXPECT_NE(ub, 6);
  EXPECT_EQ(close_unit(ua), 0);
  EXPECT_EQ(close_unit(ub), 0);
}

}  // namespace
