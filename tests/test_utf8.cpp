// UTF-8 text is never cut inside a character: line breaks, table sections,
// the insert text at the end of the buffer, the record's name and the
// excerpt of an input-error report all cut at character boundaries.  Line
// lengths count display columns: most characters take one, "中" and "😀"
// two, a combining mark none.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

// Splits s into its characters by the UTF-8 rules: a well-formed sequence
// is one character, any other byte a character of its own.  Returns false
// as `valid` when some byte is not part of a well-formed sequence.
struct decoded {
  std::vector<std::string> chars;
  bool valid = true;
};

decoded decode(const std::string& s) {
  decoded d;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    bool ok = n != 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n > 1) {
      const auto b1 = static_cast<unsigned char>(s[i + 1]);
      ok = !(b == 0xE0 && b1 < 0xA0) && !(b == 0xED && b1 >= 0xA0) && !(b == 0xF0 && b1 < 0x90) &&
           !(b == 0xF4 && b1 >= 0x90);
    }
    if (!ok) {
      d.valid = false;
      n = 1;
    }
    d.chars.push_back(s.substr(i, n));
    i += n;
  }
  return d;
}

// The display columns of a line made of the characters these tests use:
// two for 中, 文 and U+1F600, none for the combining acute accent, one for
// every other character.
int columns(const std::string& s) {
  int n = 0;
  for (const std::string& ch : decode(s).chars) {
    if (ch == "中" || ch == "文" || ch == "\xF0\x9F\x98\x80")
      n += 2;
    else if (ch != "\xCC\x81")
      n += 1;
  }
  return n;
}

// s without its first n columns (and the combining marks right after them,
// which belong to them).
std::string after_columns(const std::string& s, int n) {
  std::string rest;
  int col = 0;
  for (const std::string& ch : decode(s).chars) {
    if (col > n || (col == n && (columns(ch) > 0 || !rest.empty()))) rest += ch;
    col += columns(ch);
  }
  return rest;
}

std::string without_blanks(const std::string& s) {
  std::string t;
  for (char ch : s)
    if (ch != ' ') t += ch;
  return t;
}

struct cut_case {
  const char* name;
  int32_t line_len;
  std::string text;
  lines want;
  std::string ptext = "";
};

void PrintTo(const cut_case& c, std::ostream* os) { *os << c.name; }

class Cut : public ::testing::TestWithParam<cut_case> {};

TEST_P(Cut, FallsBetweenCharacters) {
  const auto& p = GetParam();
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = p.line_len, .lstop = 4});
  if (p.ptext.empty())
    tably(e, p.text);
  else
    tably(e, p.text, {.ptext = p.ptext});
  EXPECT_EQ(cap.lines(), p.want);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Cut,
    ::testing::Values(
        // Δ is two bytes and one column: the line holds ten of Δ and t.
        cut_case{"two-byte characters", 10, "ΔtΔtΔtΔtΔtΔtΔt$N", {"ΔtΔtΔtΔtΔt", "ΔtΔt"}},
        cut_case{"a four-byte character",
                 10,
                 "abcdefgh\xF0\x9D\x84\x9Eij",
                 {"abcdefgh\xF0\x9D\x84\x9Ei", "j"}},
        cut_case{"a three-byte character", 5, "abcd€€", {"abcd€", "€"}},
        cut_case{"first on its line", 1, "ΔΔ", {"Δ", "Δ"}},
        // A wide character that the line length would split begins the
        // next line; wider than the line, it stays whole as the first on
        // its line.
        cut_case{"a wide character at the cut", 3, "中中a", {"中", "中a"}},
        cut_case{"wider than the line", 1, "中文a", {"中", "文", "a"}},
        cut_case{"a combining mark stays with its letter",
                 3,
                 "abe\xCC\x81"
                 "cd",
                 {"abe\xCC\x81", "cd"}},
        // Blanks are one column: the break before the blank is as before.
        cut_case{"break at a blank", 5, "αβγ δεζ", {"αβγ", "δεζ"}},
        cut_case{"break at a blank after wide characters", 6, "中文 中文 x", {"中文", "中文 x"}},
        // Bytes of no valid sequence are characters of their own.
        cut_case{"invalid bytes", 2, "\xFF\xFF\xFF\xFF\xFF", {"\xFF\xFF", "\xFF\xFF", "\xFF"}},
        cut_case{"stray continuation bytes", 2, "\x94\x94\x94", {"\x94\x94", "\x94"}},
        cut_case{"a lead byte without its continuation",
                 3,
                 "ab\xCE"
                 "cd",
                 {"ab\xCE", "cd"}},
        cut_case{"an overlong form",
                 3,
                 "ab\xC0\xAF"
                 "c",
                 {"ab\xC0",
                  "\xAF"
                  "c"}},
        // The insert text takes the whole characters that fit the buffer's
        // 250 columns.
        cut_case{"insert text at the end of the buffer",
                 249,
                 rep('x', 249) + "$P",
                 {rep('x', 249), "é"},
                 "éé"},
        cut_case{"insert text that fits", 249, rep('x', 247) + "$P", {rep('x', 247) + "éé"}, "éé"},
        cut_case{"wide insert text at the end of the buffer",
                 249,
                 rep('x', 247) + "$P",
                 {rep('x', 247) + "中"},
                 "中中"}));

// The buffer holds 250 bytes: a character that its end would split is not
// copied in part but waits for the next line, also at line lengths 1 and 2,
// where it stands first on its line (the faulty copy split it into lines of
// its bytes).
TEST(Utf8, CharacterAtTheEndOfTheBuffer) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  struct end_case {
    int32_t line_len;
    int as;
    lines want;
  };
  const auto as = [](int lines_of, const std::string& line) {
    return lines(static_cast<std::size_t>(lines_of), line);
  };
  for (const end_case& t :
       {end_case{1, 247, tt::cat({as(247, "a"), {smile, "b"}})},
        end_case{1, 248, tt::cat({as(248, "a"), {smile, "b"}})},
        end_case{2, 247, tt::cat({as(123, "aa"), {"a", smile, "b"}})},
        end_case{2, 248, tt::cat({as(124, "aa"), {smile, "b"}})},
        end_case{40, 247, tt::cat({as(6, rep('a', 40)), {"aaaaaaa" + smile + "b"}})}}) {
    tt::capture cap;
    tably_ty e = tt::record_with({.line_len = t.line_len, .lstop = 4});
    tably(e, rep('a', t.as) + smile + "b");
    EXPECT_EQ(cap.lines(), t.want) << "line length " << t.line_len << ", " << t.as << " a";
  }
}

// A character where a heading's justification letter goes, or as the
// special character, is read whole: the report quotes it whole and its
// "Was getting ready to output:" line holds the column text after it, by
// the engine and by the text check alike.
TEST(Utf8, HeadingReadsWholeCharacters) {
  const std::string h_just =
      "C, R, or L (upper case) must be used for column justification and text terminated with the "
      "special "
      "character.  You have a ";
  struct heading_case {
    std::string text;
    std::string pending;
    std::string excerpt;
  };
  for (const heading_case& h : {heading_case{"$H|4éabc|5Rxy|", "abc", "$H|4éabc|5R"},
                                heading_case{"$H│4éabc│5Rxy│", "abc", "$H│4éabc│5R"}}) {
    tt::capture cap;
    tably_ty e = tt::record_with({.lstop = 4});
    tably(e, unchecked(h.text));
    const tt::report_parts r = tt::read_report(cap.lines());
    ASSERT_TRUE(r.found) << tt::join(cap.lines());
    EXPECT_EQ(r.pending, h.pending);
    EXPECT_EQ(r.excerpt, "\"" + h.excerpt + "\"");
    EXPECT_EQ(r.detail, (lines{h_just + "é."}));
    const text_problem p = check_text(h.text);
    EXPECT_EQ(p.ierr, 11) << h.text;
    EXPECT_EQ(std::string(p.detail), h_just + "é.");
  }
  // A heading whose special character is a UTF-8 character lays out as one
  // with "|".
  tt::capture cap;
  tably_ty e = tt::record_with({.lstop = 4});
  tably(e, "$H│4RN│6Lab│");
  tably(e, "   1 x");
  tably(e, "$B");
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(cap.lines(), (lines{"   Nab    ", "   1 x"}));
}

// A character that a table's section break would split goes whole to the
// next section, after the label column; the section's line is filled out to
// its break.
TEST(Utf8, SectionBreakInsideACharacter) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 20, .lstop = 4});
  tably(e, "$H|4RN|10Ra|10Rb|");   // sections of 14 and 14 columns
  tably(e, "   1aaaaaaaaa中bbb");  // 中 takes columns 14 and 15, across the break
  tably(e, "   2        a2        b2");
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{"   N         a", "   1aaaaaaaaa ", "   2        a2",
                                "   N         b", "   1中bbb" + rep(' ', 5), "   2        b2"}));
}

// A combining mark right after a section break goes out with the character
// before it, also when it begins a heading column that the break cuts: the
// column is laid out from its first letter in the next section.
TEST(Utf8, CombiningMarkAtASectionBreak) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 20, .lstop = 4});
  tably(e,
        "$H|4RN|10Ra|10R\xCC\x81"
        "bcdefgh|");
  tably(e, "$B");
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(cap.lines(), (lines{"   N         a\xCC\x81", "   N   bcdefgh"}));
}

// A label column that ends inside a character repeats without it, filled
// out with a blank, in the later sections; the first section shows it
// whole.
TEST(Utf8, LabelColumnEndingInsideACharacter) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 20, .lstop = 4});
  tably(e, "$H|4RN|10Ra|10Rb|");
  tably(e, "abc中       a1        b1");  // 中 takes columns 4 and 5, the label column 4
  tably(e, "$B");
  EXPECT_EQ(cap.lines(),
            (lines{"   N         a", "abc中       a1", "   N         b", "abc         b1"}));
  for (const std::string& l : cap.lines()) EXPECT_TRUE(decode(l).valid) << l;
}

// The record's name is cut to its 32 bytes before a character that would
// not fit whole.
TEST(Utf8, NameCutBeforeACharacter) {
  tt::capture cap;
  tably_ty e;
  set_ename(e, rep('n', 31) + "Δ");
  tably(e, "$E34x");
  EXPECT_EQ(cap.lines()[2],
            rep('n', 31) + " reports error: Stop level=3 Print level=4 Error index=0");
}

std::string times(const std::string& s, int n) {
  std::string t;
  for (int k = 0; k < n; ++k) t += s;
  return t;
}

// The excerpt of an input-error report starts after a character its start
// would split and ends before one its end would split.  At line length 40
// it is at most 41 bytes, ending two bytes past the faulty character: after
// 30 "Δ" and "$q" it would start inside the 11th Δ, so it starts with the
// 12th; in "$q€x" it would end inside the €.
TEST(Utf8, ExcerptBetweenCharacters) {
  struct excerpt_case {
    std::string text;
    std::string excerpt;
  };
  for (const excerpt_case& x :
       {excerpt_case{times("Δ", 30) + "$q", times("Δ", 19) + "$q"}, excerpt_case{"$q€x", "$q"}}) {
    tt::capture cap;
    tably_ty e = tt::record_with({.line_len = 40, .lstop = 4});
    tably(e, x.text);
    const lines out = cap.lines();
    EXPECT_TRUE(tt::contains_in_order(out, {"\"" + x.excerpt + "\"", "All of text", x.text}))
        << tt::join(out);
  }
}

// A row past the buffer in a table's last section: the buffer's 250 columns
// end inside the 123rd 中, which goes whole to the row's next line.
TEST(Utf8, RowPastTheBufferInTheLastSection) {
  tt::capture cap;
  tably_ty e = tt::record_with({.line_len = 128, .lstop = 4});
  tably(e, "$H|4RN|10Ra|");
  tably(e, "   1x" + times("中", 130));  // 5 + 260 columns
  tably(e, "$B");
  EXPECT_EQ(cap.lines(), (lines{"   N         a", "   1x" + times("中", 122), times("中", 8)}));
}

// Random texts of ASCII letters, blanks and characters of two, three and
// four bytes, at every line length from 1 to 60: every line is valid UTF-8,
// no longer than the line length unless it is one character wider than the
// line, and the lines hold every character of the text in order (the
// blanks at the breaks aside).
const std::vector<std::string> alphabet = {"a",
                                           "b",
                                           "Z",
                                           "7",
                                           ".",
                                           " ",
                                           " ",
                                           "é",
                                           "Δ",
                                           "µ",
                                           "°",
                                           "€",
                                           "∑",
                                           "中",
                                           "\xF0\x9D\x84\x9E",
                                           "\xF0\x9F\x98\x80",
                                           "\xCC\x81"};

std::string random_text(std::mt19937& rng, int chars) {
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string s;
  for (int k = 0; k < chars; ++k) s += alphabet[pick(rng)];
  return s;
}

TEST(Utf8, RandomTextsAtEveryLineLength) {
  std::mt19937 rng(18);
  for (int32_t len = 1; len <= 60; ++len) {
    for (int sample = 0; sample < 40; ++sample) {
      const std::string text = random_text(rng, std::uniform_int_distribution<int>(1, 120)(rng));
      tt::capture cap;
      tably_ty e = tt::record_with({.line_len = len, .lstop = 4});
      tably(e, text);
      const lines out = cap.lines();
      std::string joined;
      for (const std::string& l : out) {
        const decoded d = decode(l);
        ASSERT_TRUE(d.valid) << "line length " << len << ": [" << l << "]\n" << text;
        if (columns(l) > len) {  // one wide character, maybe with marks
          ASSERT_EQ(columns(l), 2) << "line length " << len << ": [" << l << "]\n" << text;
          ASSERT_EQ(columns(d.chars[0]), 2) << "line length " << len << ": [" << l << "]\n" << text;
        }
        joined += l;
      }
      ASSERT_EQ(without_blanks(joined), without_blanks(text)) << "line length " << len << "\n"
                                                              << tt::join(out);
    }
  }
}

// The same in tables: random headings and rows at line lengths 20 to 60;
// each row's sections, their label columns left out, hold its characters.
TEST(Utf8, RandomTableRows) {
  std::mt19937 rng(1805);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int tables = 0;
  for (int sample = 0; sample < 1500; ++sample) {
    const int32_t len = pick(20, 60);
    const int label = pick(1, 6);
    std::string heading = "$H|" + std::to_string(label) + "RN|";
    for (int k = pick(1, 8); k > 0; --k) {
      const int width = pick(3, 18);
      std::string head = random_text(rng, pick(1, 3));
      while (columns(head) > width) head = random_text(rng, 1);
      heading += std::to_string(width) + "CRL"[pick(0, 2)] + head + "|";
    }
    tt::capture cap;
    tably_ty e = tt::record_with({.line_len = len, .lstop = 4});
    tably(e, heading);
    if (e.lentry != -3) continue;  // a layout the table cannot take
    ++tables;
    const int sections = e.brk_lines + 1;
    std::vector<std::string> rows;
    for (int r = pick(1, 5); r > 0; --r) {
      rows.push_back(random_text(rng, pick(1, 50)));
      tably(e, rows.back());
    }
    tably(e, "$B");
    ASSERT_EQ(e.errcnt, 0) << heading;
    const lines out = cap.lines();
    const std::string context = heading + " at " + std::to_string(len) + "\n" + tt::join(out);
    const std::size_t per_block = rows.size() + 1;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(sections) * per_block) << context;
    for (const std::string& l : out) ASSERT_TRUE(decode(l).valid) << "[" << l << "]\n" << context;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string joined = out[r + 1];
      for (int s = 1; s < sections; ++s) {
        const std::string& p = out[static_cast<std::size_t>(s) * per_block + r + 1];
        joined += after_columns(p, label);
      }
      ASSERT_EQ(without_blanks(joined), without_blanks(rows[r])) << "row " << r << "\n" << context;
    }
  }
  EXPECT_GT(tables, 500) << "most samples make a table";
}

// A character quoted by a report (the one after a dollar sign, after a
// count, after $F, $Z or $Q) is quoted whole, by the engine and by the text
// check alike, so the detail line is valid UTF-8; a byte that starts no
// well-formed sequence is quoted alone, as any other byte.
TEST(Utf8, ReportQuotesAWholeCharacter) {
  struct quote_case {
    std::string text;
    std::string detail;
  };
  const std::string bad_dollar = "Following a $, must be A-Z, y, 0-9 or a $.  You have a ";
  for (const quote_case& q :
       {quote_case{"T=$Δt", bad_dollar + "Δ."}, quote_case{"$€", bad_dollar + "€."},
        quote_case{"x$3😀", "J, G, F, T or ' ' must follow a $X.  You have a 😀."},
        quote_case{"$QΩI", "Letter following $Q must a B, O or Z.  You have a Ω."},
        quote_case{"$\xE2\x82", bad_dollar + "\xE2."}}) {
    tably_ty e;
    e.lstop = 9;
    tt::capture cap;
    tably(e, unchecked(q.text));
    const lines out = cap.lines();
    EXPECT_TRUE(tt::contains_in_order(out, {"All of text", q.text, q.detail})) << tt::join(out);
    const text_problem p = check_text(q.text);
    EXPECT_EQ(p.ierr, 11) << q.text;
    EXPECT_EQ(std::string(p.detail), q.detail);
  }
}

}  // namespace
