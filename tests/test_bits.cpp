// Bit strings: $QBI, $QOI, $QZI (single strings) and $QBV, $QOV, $QZV
// (vectors of strings with ordinal labels).
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <tably/tably.hpp>
#include "support.hpp"

using namespace tably_d_m;
using lines_t = std::vector<std::string>;

namespace {

// Four 45-bit strings of two words each.
const std::vector<int32_t> bitvec = {10922, 1431655765, 6553, 1288490188,
                                     9320,  1450744508, 7645, 1861152494};

// The bit strings of a case: idat and, when given, ix.
tt::input strings(std::vector<int32_t> idat,
                  std::optional<std::vector<int32_t>> ix = std::nullopt) {
  return {.idat = std::move(idat), .ix = std::move(ix)};
}

// A record at the line length whose input errors are reported without
// ending the program (lstop 4).
tt::settings at(int32_t line_len = 75) { return {.line_len = line_len, .lstop = 4}; }

// Everything but blanks and "&" marks: what a string carries however it
// was cut into lines.
std::string payload(const lines_t& out) {
  std::string s;
  for (const auto& l : out)
    for (char ch : l)
      if (ch != ' ' && ch != '&') s += ch;
  return s;
}

// The payload without the one-digit labels "k:".
std::string without_labels(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 1 < s.size() && s[i + 1] == ':' && s[i] >= '0' && s[i] <= '9') {
      ++i;
      continue;
    }
    r += s[i];
  }
  return r;
}

std::string ones_groups(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " 11111111";
  return s;
}

}  // namespace

// The single form writes one string into the line; the text around it
// stays on the same line.
TEST(BitsSingle, BasesBitCountsAndLeadingZeros) {
  struct tcase {
    const char* text;
    std::vector<int32_t> idat;
    std::optional<std::vector<int32_t>> ix;
    const char* expect;
  };
  const tcase cases[] = {
      // Leading zeros suppressed (no ix): the value 45 in the three bases.
      {"$QBI", {45}, std::nullopt, "B\"101101\""},
      {"$QOI", {45}, std::nullopt, "O\"55\""},
      {"$QZI", {45}, std::nullopt, "Z\"2D\""},
      {"[$QZI]", {45}, std::nullopt, "[Z\"2D\"]"},
      // ix(1) 0 means the same as no ix.
      {"$QZI", {45}, std::vector<int32_t>{0}, "Z\"2D\""},
      // Exactly N bits: leading zeros printed; nine digits or fewer are one group.
      {"$QBI", {45}, std::vector<int32_t>{8}, "B\"00101101\""},
      {"$QBI", {45}, std::vector<int32_t>{10}, "B\"00 00101101\""},
      // Fewer bits than the value has: only the low ones are printed.
      {"$QBI", {45}, std::vector<int32_t>{5}, "B\"01101\""},
      {"$QBI", {45}, std::vector<int32_t>{-5}, "B\"01101\""},
      // Zero prints one digit.
      {"$QBI", {0}, std::nullopt, "B\"0\""},
      // A zero string of two words still consumes both words.
      {"$QZI $QZI", {0, 0, 0, 45}, std::vector<int32_t>{-45}, "Z\"0\" Z\"2D\""},
      // Leading zero words are passed over.
      {"$QOI", {0, 5}, std::vector<int32_t>{-62}, "O\"5\""},
      // The sign bit is never printed; a negative word has 31 bits.
      {"$QBI", {-1}, std::nullopt, "B\"1111111 11111111 11111111 11111111\""},
      {"$QZI", {INT32_MIN}, std::nullopt, "Z\"00000000\""},
      // The first word gives no more bits than the count allows there.
      {"$QBI",
       {0x7FFFFFFF, 0},
       std::vector<int32_t>{-40},
       "B\"11111111 10000000 00000000 00000000 00000000\""},
      {"$QZI", {1, 0x7FFFFFFF}, std::vector<int32_t>{-33}, "Z\"FFFFFFFF\""},
      // Nine digits over two words (2 + 31 bits) are still one group.
      {"$QZI", {1, 0x7FFFFFFF}, std::vector<int32_t>{33}, "Z\"0FFFFFFFF\""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(tt::run(at(128), tc.text, strings(tc.idat, tc.ix).view()), lines_t{tc.expect});
  }
}

// The 45-bit strings of bitvec, leading zeros suppressed, in hexadecimal and
// octal.
TEST(BitsSingle, BitvecHexAndOctal) {
  const tt::input in = strings(bitvec, std::vector<int32_t>{-45});
  EXPECT_EQ(
      tt::run(at(128), "$QZI   $QZI   $QZI   $QZI", in.view()),
      lines_t{"Z\"1555 55555555\"   Z\"CCC CCCCCCCC\"   Z\"1234 56789ABC\"   Z\"EEE EEEEEEEE\""});
  EXPECT_EQ(tt::run(at(128), "$QOI   $QOI   $QOI   $QOI", in.view()),
            lines_t{"O\"5252525 25252525\"   O\"3146314 63146314\"   O\"4432126 36115274\"   "
                    "O\"3567356 73567356\""});
}

// A string that does not fit is continued with "&" when no break mark lies
// before it, and the line is broken at the mark otherwise.
TEST(BitsSingle, ContinuationAndBreakMarks) {
  const char* binary =
      "An example of binary output: nodec=$QBI$H noinc=$QBI$H nodecx=$QBI$H noincx=$QBI$H";
  EXPECT_EQ(tt::run(at(), binary, strings(bitvec, std::vector<int32_t>{45}).view()),
            (lines_t{"An example of binary output: nodec=B\"10101 01010101 01010101 01010101 &",
                     "&        01010101 01010101\"",
                     "noinc=B\"01100 11001100 11001100 11001100 11001100 11001100\"",
                     "nodecx=B\"10010 00110100 01010110 01111000 10011010 10111100\"",
                     "noincx=B\"01110 11101110 11101110 11101110 11101110 11101110\""}));

  // Hexadecimal strings all fit: the scanner breaks at the last mark.
  const char* hex =
      "An example of binary output: nodec=$QZI$H noinc=$QZI$H nodecx=$QZI$H noincx=$QZI$H";
  EXPECT_EQ(
      tt::run(at(), hex, strings(bitvec, std::vector<int32_t>{-45}).view()),
      (lines_t{"An example of binary output: nodec=Z\"1555 55555555\" noinc=Z\"CCC CCCCCCCC\"",
               "nodecx=Z\"1234 56789ABC\" noincx=Z\"EEE EEEEEEEE\""}));

  // Octal strings run past the line inside the string: it is broken at the
  // mark before it.
  const char* octal =
      "An example of binary output: nodec=$QOI$H noinc=$QOI$H nodecx=$QOI$H noincx=$QOI$H";
  EXPECT_EQ(tt::run(at(), octal, strings(bitvec, std::vector<int32_t>{-45}).view()),
            (lines_t{"An example of binary output: nodec=O\"5252525 25252525\"",
                     "noinc=O\"3146314 63146314\" nodecx=O\"4432126 36115274\"",
                     "noincx=O\"3567356 73567356\""}));

  // A single string continued right at the line length 75, no mark before
  // it.  The last pair of bitvec holds 44 bits (7645 has 13, the next
  // element 31): 15 octal digits, grouped by 8 from the end, so the first
  // group has 7 digits (its 20 bits), or 11 hexadecimal digits, the first
  // group 3 (12 bits).  A group other than the last that leaves fewer than
  // 8 characters of the line continues the line with " &"; the next line
  // starts with "&", the indentation and the group blank.  The indentation
  // is ((text before the string + 2) + 2 + bits of the first group) mod 9
  // - 1: after 66 characters in octal (68 + 2 + 20) mod 9 - 1 = -1, none;
  // after 64 in hexadecimal (66 + 2 + 12) mod 9 - 1 = 7.
  const tt::input pair = strings({7645, 1861152494}, std::vector<int32_t>{-45});
  struct continued_case {
    const char* name;
    std::string before, directive;
    lines_t want;
  };
  const std::string p60 = tt::rep('p', 60), p64 = tt::rep('p', 64), p66 = tt::rep('p', 66);
  const continued_case cases[] = {
      // The first group ends at column 75.
      {"octal, no indentation", p66, "$QOI", {p66 + "O\"3567356 &", "& 73567356\""}},
      // The first group ends at column 69: 6 characters are left.
      {"hexadecimal, indented", p64, "$QZI", {p64 + "Z\"EEE &", "&        EEEEEEEE\""}},
      // The first group ends at column 65, 10 are left: the last group and
      // the closing quote end at column 75.
      {"hexadecimal, the last group fits", p60, "$QZI", {p60 + "Z\"EEE EEEEEEEE\""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tt::run(at(), c.before + c.directive + "$N", pair.view()), c.want) << c.name;
}

// Vectors: labels, the same length for every string, continuation lines.
TEST(BitsVector, BitvecLayouts) {
  EXPECT_EQ(tt::run(at(), "bitvec:$QBV", strings(bitvec, std::vector<int32_t>{45}).view()),
            (lines_t{"bitvec:", "1: B\"10101 01010101 01010101 01010101 01010101 01010101\"",
                     "2: B\"01100 11001100 11001100 11001100 11001100 11001100\"",
                     "3: B\"10010 00110100 01010110 01111000 10011010 10111100\"",
                     "4: B\"01110 11101110 11101110 11101110 11101110 11101110\""}));

  EXPECT_EQ(
      tt::run(at(50), "bitvec:$QBV", strings(bitvec, std::vector<int32_t>{45}).view()),
      (lines_t{"bitvec:", "1: B\"   10101 01010101 01010101 01010101 01010101 &", "&    01010101\"",
               "2: B\"   01100 11001100 11001100 11001100 11001100 &", "&    11001100\"",
               "3: B\"   10010 00110100 01010110 01111000 10011010 &", "&    10111100\"",
               "4: B\"   01110 11101110 11101110 11101110 11101110 &", "&    11101110\""}));

  // Without ix: one word per string, leading zeros suppressed across the
  // vector (the OR of all words has 31 bits).
  EXPECT_EQ(tt::run(at(), "$QBV", strings(bitvec).view()),
            (lines_t{"1: B\"0000000 00000000 00101010 10101010\"",
                     "2: B\"1010101 01010101 01010101 01010101\"",
                     "3: B\"0000000 00000000 00011001 10011001\"",
                     "4: B\"1001100 11001100 11001100 11001100\"",
                     "5: B\"0000000 00000000 00100100 01101000\"",
                     "6: B\"1010110 01111000 10011010 10111100\"",
                     "7: B\"0000000 00000000 00011101 11011101\"",
                     "8: B\"1101110 11101110 11101110 11101110\""}));
}

// Where the first string goes, labels of two digits, several strings per
// line, and the text after the directive.
TEST(BitsVector, PlacementAndLabels) {
  // All strings fit after the text: no label.
  EXPECT_EQ(tt::run(at(), "v=$QZV.", strings({45, 10}).view()), lines_t{"v=Z\"2D\" Z\"0A\"."});

  // Two or more fit after the text: padded to the grid of the labelled lines.
  const std::vector<int32_t> one_to_ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(tt::run(at(), "$L40values:$QBV end", strings(one_to_ten).view()),
            (lines_t{"values:     B\"0001\" B\"0010\" B\"0011\"",
                     " 4: B\"0100\" B\"0101\" B\"0110\" B\"0111\"",
                     " 8: B\"1000\" B\"1001\" B\"1010\" end"}));

  // Ten strings, one per line: labels " 1: " to "10: ".
  std::vector<int32_t> wide;
  for (int32_t k = 1; k <= 10; ++k) wide.push_back((1 << 30) + k);
  lines_t expect;
  const char* low[] = {"00000001", "00000010", "00000011", "00000100", "00000101",
                       "00000110", "00000111", "00001000", "00001001", "00001010"};
  for (int k = 1; k <= 10; ++k)
    expect.push_back((k < 10 ? " " : "") + std::to_string(k) + ": B\"1000000 00000000 00000000 " +
                     low[k - 1] + "\"");
  EXPECT_EQ(tt::run(at(), "$QBV", strings(wide).view()), expect);

  // The vector takes no cap from the bit count: all its strings share the
  // length of the OR of their leading words.
  EXPECT_EQ(
      tt::run(at(128), "$QBV", strings({0x7FFFFFFF, 0}, std::vector<int32_t>{-40}).view()),
      lines_t{"1: B\"111111 11111111 11111111 11111111 10000000 00000000 00000000 00000000\""});
}

// Strings wider than the line or than the 250-character buffer are
// continued on further lines; nothing is lost and nothing loops.
TEST(BitsWide, LongStrings) {
  const tt::input in = strings(std::vector<int32_t>(10, 0x7FFFFFFF), std::vector<int32_t>{310});

  EXPECT_EQ(tt::run(at(128), "$QBI", in.view()),
            (lines_t{"B\"  111111" + ones_groups(13) + " &", "&" + ones_groups(14) + " &",
                     "&" + ones_groups(11) + "\""}));

  // At line length 249 a line is continued while the " &" mark still fits
  // the 250-character buffer: no line is longer than the buffer.
  const lines_t at249 = tt::run(at(249), "abcd=$QBI", in.view());
  ASSERT_EQ(at249.size(), 2u);
  EXPECT_EQ(at249[0], "abcd=B\"  111111" + ones_groups(25) + " &");
  EXPECT_EQ(at249[1], "&     " + ones_groups(13) + "\"");

  // A full buffer is written out before the string starts.
  const std::string xs = tt::rep('x', 245);
  EXPECT_EQ(tt::run(at(249), xs + "$QBI", strings(bitvec, std::vector<int32_t>{45}).view()),
            (lines_t{xs, "B\"10101 01010101 01010101 01010101 01010101 01010101\""}));

  // Line length 1: every piece ends up on some line, in order.
  const std::string bits310 = "B\"" + tt::rep('1', 310) + "\"";
  EXPECT_EQ(payload(tt::run(at(1), "$QBI", in.view())), bits310);
  EXPECT_EQ(payload(tt::run(at(1), "$QBV", strings(bitvec, std::vector<int32_t>{45}).view())),
            "1:B\"101010101010101010101010101010101010101010101\""
            "2:B\"011001100110011001100110011001100110011001100\""
            "3:B\"100100011010001010110011110001001101010111100\""
            "4:B\"011101110111011101110111011101110111011101110\"");
}

// At every line length, with the buffer empty, half full or full when the
// directive starts, every character of the strings is written, in order.
TEST(BitsWide, EveryLineLength) {
  const tt::input single = strings(std::vector<int32_t>(10, 0x7FFFFFFF), std::vector<int32_t>{310});
  const tt::input vec = strings(bitvec, std::vector<int32_t>{45});
  const std::string bits310 = "B\"" + tt::rep('1', 310) + "\"";
  const std::string vec_payload =
      "B\"101010101010101010101010101010101010101010101\""
      "B\"011001100110011001100110011001100110011001100\""
      "B\"100100011010001010110011110001001101010111100\""
      "B\"011101110111011101110111011101110111011101110\"";
  for (int32_t len = 1; len <= 249; ++len) {
    SCOPED_TRACE("line length " + std::to_string(len));
    for (int32_t pre : {0, len / 2, len}) {
      SCOPED_TRACE("text before " + std::to_string(pre));
      const std::string before = tt::rep('p', pre);
      const lines_t out = tt::run(at(len), before + "$QBI", single.view());
      EXPECT_EQ(payload(out), before + bits310);
      for (const auto& l : out) EXPECT_LE(l.size(), 250u);
    }
    const std::string out = payload(tt::run(at(len), "$QBV", vec.view()));
    EXPECT_EQ(out.substr(0, 2), "1:");
    EXPECT_EQ(without_labels(out), vec_payload);
  }
}

// Every fault of $Q ends the call with its report and prints nothing of
// the string.
TEST(BitsErrors, EveryFaultEndsTheCallAndPrintsNothingOfTheString) {
  struct tcase {
    const char* text;
    std::optional<std::vector<int32_t>> idat;
    std::optional<std::vector<int32_t>> ix;
    lines_t detail;
  };
  const tcase cases[] = {
      {"$Q", std::vector<int32_t>{1}, std::nullopt, {"Attempt to access text past the end"}},
      {"x $QB", std::vector<int32_t>{1}, std::nullopt, {"Attempt to access text past the end"}},
      {"$QXI",
       std::vector<int32_t>{1},
       std::nullopt,
       {"Letter following $Q must a B, O or Z.  You have a X."}},
      {"$QbI",
       std::vector<int32_t>{1},
       std::nullopt,
       {"Letter following $Q must a B, O or Z.  You have a b."}},
      {"$QBW",
       std::vector<int32_t>{1},
       std::nullopt,
       {"Second letter following $Q must be an I or a W.  You have a W."}},
      {"$QZv",
       std::vector<int32_t>{1},
       std::nullopt,
       {"Second letter following $Q must be an I or a W.  You have a v."}},
      {"$QBI", std::nullopt, std::nullopt, {"$I used, but the call does not contain idat"}},
      {"$QBV", std::nullopt, std::nullopt, {"$I used, but the call does not contain idat"}},
      {"$QBI",
       std::vector<int32_t>{},
       std::nullopt,
       {"Requested data is above upper bound 0 of idat"}},
      {"$QBI$QBI",
       std::vector<int32_t>{1, 2, 3},
       std::vector<int32_t>{45},
       {"Requested data is above upper bound 3 of idat"}},
      {"$QOV",
       std::vector<int32_t>{1},
       std::vector<int32_t>{45},
       {"Requested data is above upper bound 1 of idat"}},
      {"$QBI",
       std::vector<int32_t>{1},
       std::vector<int32_t>{},
       {"Requested data is above upper bound 0 of ix"}},
      {"$QZI v=$QZV",
       std::vector<int32_t>{0, 7, 1, 2, 3},
       std::vector<int32_t>{-45},
       {"Bit strings require 2 words, but the space n idat for this vector of bit strings",
        " is3 which is not a multiple of 2."}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    tt::capture cap;
    tably_ty e;
    e.lstop = 4;  // the report does not stop the program
    tably(e, tc.text, tt::input{.idat = tc.idat, .ix = tc.ix}.view());
    EXPECT_EQ(tt::read_report(cap.lines()).detail, tc.detail);
    EXPECT_EQ(e.errcnt, 1000001);
  }
}

// The multiple-of report shows the text waiting in the buffer; nothing of
// the vector is printed.
TEST(BitsErrors, MultipleOfShowsPendingText) {
  const lines_t out =
      tt::run(at(), "$QZI v=$QZV", strings({0, 7, 1, 2, 3}, std::vector<int32_t>{-45}).view());
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "");
  EXPECT_EQ(out[2], "Was getting ready to output:");
  EXPECT_EQ(out[3], "Z\"7\" v=");
}
