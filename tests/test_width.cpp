// Display widths: a character of East Asian Width W or F takes two columns,
// nonspacing and enclosing marks, format characters and variation
// selectors none, every other character one; lines, tabs, headings, matrix
// labels, vectors and sparse columns after pending text measure columns.
// Each expected line below is worked out by hand; its columns are in the
// comments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

// The rule, code point by code point, as the Unicode Character Database
// classifies them.
TEST(Width, CodePoints) {
  struct cp_case {
    char32_t cp;
    int32_t width;
    const char* what;
  };
  for (const cp_case& c : {
           cp_case{U'A', 1, "ASCII"},
           cp_case{0x00B0, 1, "degree sign (ambiguous)"},
           cp_case{0x00B5, 1, "micro sign (ambiguous)"},
           cp_case{0x03A9, 1, "Omega (ambiguous)"},
           cp_case{0x0394, 1, "Delta (ambiguous)"},
           cp_case{0x00E9, 1, "e acute"},
           cp_case{0x20AC, 1, "euro sign (ambiguous)"},
           cp_case{0x4E2D, 2, "CJK ideograph (W)"},
           cp_case{0x540D, 2, "CJK ideograph (W)"},
           cp_case{0x3000, 2, "ideographic space (F)"},
           cp_case{0xFF21, 2, "fullwidth A (F)"},
           cp_case{0xAC00, 2, "Hangul syllable (W)"},
           cp_case{0x1F600, 2, "emoji (W)"},
           cp_case{0x20000, 2, "CJK extension B (W)"},
           cp_case{0x3FFFD, 2, "plane 3, unassigned (W by default)"},
           cp_case{0x0301, 0, "combining acute accent (Mn)"},
           cp_case{0x20DD, 0, "combining enclosing circle (Me)"},
           cp_case{0x00AD, 0, "soft hyphen (Cf)"},
           cp_case{0x200B, 0, "zero width space (Cf)"},
           cp_case{0x200D, 0, "zero width joiner"},
           cp_case{0xFE0F, 0, "variation selector 16"},
           cp_case{0xE0100, 0, "variation selector 17"},
           cp_case{0x302A, 0, "ideographic tone mark (Mn, W): a mark"},
           cp_case{0x0007, 1, "a control character"},
           cp_case{0x0378, 1, "unassigned (N)"},
           cp_case{0x10FFFF, 1, "the last code point"},
       })
    EXPECT_EQ(detail::utf8::code_point_width(c.cp), c.width) << c.what;
  static_assert(detail::utf8::width("中a\xCC\x81") == 3, "widths are known at compile time");
}

// Texts: bytes of no valid sequence count one column each.
TEST(Width, Texts) {
  struct text_case {
    std::string text;
    int32_t width;
  };
  for (const text_case& t :
       {text_case{"", 0}, text_case{"abc", 3}, text_case{"T (°C)", 6}, text_case{"Δt (µs)", 7},
        text_case{"名前", 4}, text_case{"e\xCC\x81", 1}, text_case{"\xFF\xFE", 2},
        text_case{"\xE4\xB8", 2}, text_case{"\xED\xA0\x80", 3}, text_case{"😀😀", 4}})
    EXPECT_EQ(detail::utf8::width(t.text), t.width) << t.text;
}

struct text_lines {
  const char* name;
  int32_t line_len;
  std::string text;
  lines want;
};

void PrintTo(const text_lines& c, std::ostream* os) { *os << c.name; }

class Lines : public ::testing::TestWithParam<text_lines> {};

TEST_P(Lines, CountColumns) {
  const auto& p = GetParam();
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = p.line_len, .lstop = 4});
  tably(e, unchecked(p.text));
  EXPECT_EQ(cap.lines(), p.want);
  EXPECT_EQ(e.errcnt, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Width, Lines,
    ::testing::Values(
        // 38 columns: the break comes before the last blank in columns 11
        // to 21, that is after "crème" (16 columns), then after "la" (11).
        text_lines{"accented words",
                   20,
                   "naïve café crème brûlée à la française",
                   {"naïve café crème", "brûlée à la", "française"}},
        // 名前 値 テスト データ: 21 columns; the blanks stand at columns 5,
        // 8 and 15.
        text_lines{"CJK words", 10, "名前 値 テスト データ", {"名前 値", "テスト", "データ"}},
        // No blank: the cut at column 5 falls inside the third character,
        // which begins the next line.
        text_lines{"CJK without blanks", 5, "中文中文中文", {"中文", "中文", "中文"}},
        text_lines{"mixed text at line length 40",
                   40,
                   "Die Größe 名前 des Feldes wird in Spalten gemessen, nicht in Bytes.",
                   {"Die Größe 名前 des Feldes wird in", "Spalten gemessen, nicht in Bytes."}},
        // Combining marks take no column and stay with their letters.
        text_lines{
            "combining marks", 6, "cafe\xCC\x81 cre\xCC\x80me", {"cafe\xCC\x81", "cre\xCC\x80me"}},
        // Tabs count columns from the start of the line: 4, 10 and 2.
        text_lines{"a tab after wide characters", 128, "名前$Tx", {"名前" + rep(' ', 6) + "x"}},
        text_lines{"a tab after ten columns of wide characters",
                   128,
                   "中中中中中$Tx",
                   {"中中中中中" + rep(' ', 10) + "x"}},
        text_lines{
            "a tab after a combining mark", 128, "e\xCC\x81$Tx", {"e\xCC\x81" + rep(' ', 9) + "x"}},
        text_lines{
            "a tab after invalid bytes", 128, "\xFF\xFE$Tx", {"\xFF\xFE" + rep(' ', 8) + "x"}}));

// A line holds 249 columns: 124 wide characters and a letter, far more than
// 250 bytes.
TEST(Width, FullLineOfWideCharacters) {
  std::string wide;
  for (int k = 0; k < 124; ++k) wide += "中";
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 249, .lstop = 4});
  tably(e, wide + "x" + wide);  // 249 columns, then 248
  EXPECT_EQ(cap.lines(), (lines{wide + "x", wide}));
}

// Headings: widths, centring and justification count columns, so the
// heading lines up with rows of the same columns.
TEST(Width, HeadingsLineUpWithTheirRows) {
  tt::capture cap;
  tably_ty e = tt::record_with({.lstop = 4});
  tably(e, "$H|6RStep|10RT (°C)|10RΔt (µs)|8R名前|");
  tably(e, "     1      20.5      0.25       7");
  tably(e, "$B");
  // 6 + 10 + 10 + 8 = 34 columns each.
  EXPECT_EQ(cap.lines(),
            (lines{"  Step    T (°C)   Δt (µs)    名前", "     1      20.5      0.25       7"}));
  for (const std::string& l : cap.lines()) EXPECT_EQ(detail::utf8::width(l), 34) << l;
}

TEST(Width, HeadingCentringAndRoom) {
  tt::capture cap;
  tably_ty e = tt::record_with({.lstop = 4});
  // 名前 is 4 columns: (10 - 4 + 1) / 2 = 3 blanks before it; 中 is 2:
  // (9 - 2 + 1) / 2 = 4 blanks before it.
  tably(e, "$H|4CN|10C名前|9C中|4R名前|");
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{"  N    名前       中   名前"}));
  EXPECT_EQ(e.errcnt, 0);
  // Four columns hold 名前 (six bytes); three do not.
  EXPECT_EQ(check_text("$H|4RN|4R名前|").ierr, 0);
  const text_problem p = check_text("$H|4RN|3R名前|");
  EXPECT_EQ(p.ierr, 1);
  EXPECT_EQ(std::string(p.detail), "$H text has insufficient room for heading");
  tt::check_report({"three columns for 名前", {.text = "$H|4RN|3R名前|"}, {std::string(p.detail)}});
}

// Matrix labels: label texts are counted in characters; a label takes the
// columns of the widest text of its axis; the corner holds pending text of
// its width.
struct matrix_case {
  const char* name;
  std::string text;
  int rows, cols;
  lines want;
};

void PrintTo(const matrix_case& c, std::ostream* os) { *os << c.name; }

class MatrixLabels : public ::testing::TestWithParam<matrix_case> {};

TEST_P(MatrixLabels, CountColumns) {
  const auto& p = GetParam();
  const std::vector<int32_t> m = {1, 2, 3, 4, 5, 6};
  tt::capture cap;
  tably_ty e = tt::record_with({.lstop = 4});
  tably(e, unchecked(p.text), {.imat = matrix_view<int32_t>{m.data(), p.rows, p.cols}});
  EXPECT_EQ(cap.lines(), p.want);
  EXPECT_EQ(e.errcnt, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Width, MatrixLabels,
    ::testing::Values(
        // Column texts of four characters, the widest 名前 and two blanks (6
        // columns): column labels of 6, columns of 7; row texts of three.
        matrix_case{
            "text labels",
            "$M$O 4ΔT°Cµs  名前  $O 3α  βγ $O",
            2,
            3,
            {"    ΔT°C   µs     名前   ", "α        1      3      5", "βγ       2      4      6"}},
        // "Row 1" makes a corner of 6 columns: 名前: (5 columns) fits it.
        matrix_case{"pending text in the corner",
                    "名前:$M",
                    1,
                    2,
                    {"名前: Col 1 Col 2 ", "Row 1     1     2"}},
        matrix_case{"a pending text wider than the corner",
                    "名前 (µs):$M",
                    1,
                    2,
                    {"名前 (µs):", "      Col 1 Col 2 ", "Row 1     1     2"}},
        // "<": the index, then a text of two characters (3 columns).
        matrix_case{"suffix", "$M$O<2µs$O$O", 1, 2, {"      1µs 2µs ", "Row 1   1   2"}},
        // ">": a text of two characters, 名前 (4 columns), then the index.
        matrix_case{"prefix", "$M$O>2名前$O$O", 1, 2, {"      名前1 名前2 ", "Row 1     1     2"}},
        matrix_case{
            "prefix and suffix", "$M$O|11Δ°$O$O", 1, 2, {"      Δ1° Δ2° ", "Row 1   1   2"}},
        // Row texts of two characters: 中a (3 columns) and bc (2).
        matrix_case{"row texts of different widths",
                    "$M$O$O 2中abc$O",
                    2,
                    1,
                    {"    Col 1 ", "中a     1", "bc      2"}}));

// A vector after pending text aligns its first elements by columns: 名前:
// takes 5, the grid of the labelled lines has 2, 4, 6.
TEST(Width, VectorAfterPendingText) {
  const std::vector<int32_t> idat = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 12, .lstop = 4});
  tably(e, "名前:$W", {.idat = idat});
  EXPECT_EQ(cap.lines(), (lines{"名前:  1 2 3", "4: 4 5 6 7 8", "9: 9"}));
}

// The preamble of a sparse column takes its columns: 名前 (µs): is 10, so
// two entries of 13 fit a line of 36 with it.
TEST(Width, SparsePreamble) {
  const std::vector<int32_t> idat = {3, 9, 23, 40};
  const std::vector<double> rdat = {7.46, 0.946, 1.78, -9.4};
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 36, .lstop = 4});
  tably(e, "$D4名前 (µs):$S", {.idat = idat, .rdat = rdat});
  EXPECT_EQ(cap.lines(), (lines{"名前 (µs): ( 3, 7.4600) ( 9, 0.9460)",
                                "名前 (µs): (23, 1.7800) (40,-9.4000)"}));
}

// The text check and the engine agree at every line length: "é" is one
// column, so "$E" after it is not first on the line at line length 1 or 2;
// "中" is two, so at line length 1 it is a line of its own and "$E" starts
// the next one, which the check cannot know.
TEST(Width, CheckAndEngineAgreeAtShortLineLengths) {
  struct agree_case {
    std::string text;
    int32_t line_len;
    int32_t engine_ierr;
  };
  for (const agree_case& a :
       {agree_case{"é$E05ok", 1, 1}, agree_case{"é$E05ok", 2, 1}, agree_case{"é$E05ok", 40, 1},
        agree_case{"中$E05ok", 1, 0}, agree_case{"中$E05ok", 2, 1}}) {
    tt::null_units quiet;
    tably_ty e = tt::record_with({.line_len = a.line_len, .lstop = 4});
    tably(e, unchecked(a.text));
    EXPECT_EQ(e.errcnt >= 1000000 ? 1 : 0, a.engine_ierr) << a.text << " at " << a.line_len;
  }
  EXPECT_EQ(check_text("é$E05ok").ierr, 1);
  EXPECT_EQ(std::string(check_text("é$E05ok").detail), "$E must be the first thing in text.");
  EXPECT_EQ(check_text("中$E05ok").ierr, 0);  // depends on the line length
}

}  // namespace
