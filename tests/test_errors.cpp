// Error messages: frames, headers, statistics, continued and suppressed
// messages, the stop of the program, and input-error reports.
#include <gtest/gtest.h>

#include <tably/tably.hpp>

#include <algorithm>
#include <cstring>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

// Gives auto a vector<int32_t>; a bare braced list would make it an initializer_list.
std::vector<int32_t> ints(std::initializer_list<int32_t> v) { return v; }

TEST(ErrorMessage, TwoCallsThenAStoppingMessage) {
  // A stopping message ends the process, so it runs in a child whose output and exit status are
  // checked here. The stop exits with status 0.
  auto r = tt::run_in_child([] {
    tably_ty e;
    set_ename(e, "dsample");
    auto a = ints({1, 5}), b = ints({2}), c = ints({99, 3});
    tably(e, "$E34Start of error message.$NSecond line$C", {.idat = a});
    tably(e, "Finish with what=$I.", {.idat = b});
    // maxerr packs the worst message as 1000 times the two digits of $E plus the size of the
    // index: 34 and 1 give 34001.
    if (e.errcnt != 1 || e.maxerr != 34001) return;  // the child then exits with 77
    tably(e, "$E56Fatal error called dsample with what = $I.", {.idat = c});
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  // The closing line is filled to the line length of 128: its text takes 37 characters, which
  // leaves 91 dollar signs. The statistics count the earlier message only, not the one that stops.
  EXPECT_EQ(
      r.lines,
      (lines{"", rep('$', 128), "dsample reports error: Stop level=3 Print level=4 Error index=1",
             "Start of error message.", "Second line", "Finish with what=2.", rep('$', 128), "", "",
             rep('$', 128), "dsample reports error: Stop level=5 Print level=6 Error index=99",
             "Fatal error called dsample with what = 3.",
             "Previously there have been 1 error messages.  The most serious had a",
             "stop index of 3, a print index of 4, and an |error index| of 1",
             "$$$$ Fatal error -- Program stopped. " + rep('$', 91)}));
}

TEST(ErrorMessage, InputErrorReportStopsWithDefaults) {
  auto r = tt::run_in_child([] {
    tably_ty e;
    set_ename(e, "cttably");
    // The text before the fault is already in the line buffer, so the report first prints it as
    // the pending line.
    tably(e, unchecked("Value $q"));
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines,
            (lines{"", "", "Was getting ready to output:", "Value ", "", rep('$', 128),
                   "cttably reports error: Stop level=4 Print level=8 Error index=0",
                   "Error in inputs to tably.  The offending input text is near the end of:",
                   "\"Value $q\"", "All of text", "Value $q",
                   "Following a $, must be A-Z, y, 0-9 or a $.  You have a q.",
                   "There have been no errors prior to this one.",
                   "$$$$ Fatal error -- Program stopped. " + rep('$', 91)}));
}

// With lstop 4 input errors do not stop: the report, then the program goes on.
struct InputErrorGoingOn : ::testing::Test {
  tt::capture cap;
  tably_ty e;
  InputErrorGoingOn() {
    // A message stops the program when its stop level is above lstop. Input errors have level 4,
    // so 4 is the smallest value that lets the tests go on.
    e.lstop = 4;
    set_ename(e, "t");
  }
};

TEST_F(InputErrorGoingOn, NonStoppingReportAndStatistics) {
  tably(e, unchecked("ab$E34"));
  EXPECT_EQ(
      cap.lines(),
      (lines{
          "ab", "", rep('$', 128), "t reports error: Stop level=4 Print level=8 Error index=0",
          "Error in inputs to tably.  The offending input text is near the end of:", "\"ab$E34\"",
          "All of text", "ab$E34", "$E must be the first thing in text.", rep('$', 128), ""}));
  // An input error adds 1000000 to errcnt, and its printed report adds 1 as any message does. In
  // maxerr, stop level 4, print level 8 and index 0 give 48000.
  EXPECT_EQ(e.errcnt, 1000001);
  EXPECT_EQ(e.maxerr, 48000);
  EXPECT_EQ(e.lentry, 1);
  tably(e, "after");
  EXPECT_EQ(cap.lines().back(), "after");
}

struct detail_case {
  const char* text;
  lines detail;
};

TEST_F(InputErrorGoingOn, DetailLineOfEachFaultOfTheText) {
  auto one = ints({7});
  // $E3 ends before its second digit and so counts as running past the end, while $E3x has a
  // character there that is no digit. The $X in two of the details is printed as it stands; it is
  // not the directive that was found.
  const detail_case cases[] = {
      {"$E3x", {"Two digits must follow a $E"}},
      {"$Ea1", {"Two digits must follow a $E"}},
      {"$E3", {"Attempt to access text past the end"}},
      {"abc$", {"Attempt to access text past the end"}},
      {"abc$12", {"Attempt to access text past the end"}},
      {"$a", {"Following a $, must be A-Z, y, 0-9 or a $.  You have a a."}},
      {"$ x", {"Following a $, must be A-Z, y, 0-9 or a $.  You have a  ."}},
      {"$3I", {"J, G, F, T or ' ' must follow a $X.  You have a I."}},
      {"$O5", {"$O is only allowed as part of vector or matrix output."}},
      {"$P", {"$P used, but the call does not contain ptext"}},
      {"$Ya$y", {"$X used, but the call does not contain ix"}},
  };
  for (const auto& c : cases) {
    tt::capture cap2;
    // A fresh record for each text, so that errcnt shows exactly one input error and one printed
    // report.
    tably_ty r;
    r.lstop = 4;
    tably(r, c.text);
    const tt::report_parts p = tt::read_report(cap2.lines());
    ASSERT_TRUE(p.found) << c.text;
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.detail, c.detail) << c.text;
    EXPECT_EQ(r.errcnt, 1000001) << c.text;
  }
  (void)one;
}

TEST_F(InputErrorGoingOn, IdatAbsentWhileIxIsGiven) {
  auto a = ints({1, 2});
  std::vector<double> none;
  // The values of ix do not stand in for a missing idat.
  tably(e, "$I", {.ix = a});
  EXPECT_EQ(tt::read_report(cap.lines()).detail,
            lines{"$I used, but the call does not contain idat"});
}

TEST_F(InputErrorGoingOn, ExcerptEndsTwoCharactersPastThePosition) {
  e.line_len = 40;
  // The 60 letters put the $ at 61 and the q at 62, far enough along for the excerpt to lose its
  // start at line length 40. The letters after it leave room for the two characters past the
  // fault.
  std::string text = rep('a', 60) + "$q" + rep('b', 10);
  tably(e, text);
  lines all = cap.lines();
  auto it = std::find(all.begin(), all.end(), "All of text");
  // Must hold before the neighbours of it are read: the excerpt is the line before, the full text
  // the line after.
  ASSERT_NE(it, all.end());
  // The q is at 62: j = 62 + 2 = 64 and i = 64 - 40 = 24, positions 24 to 64.
  EXPECT_EQ(*(it - 1), "\"" + text.substr(23, 41) + "\"");
  EXPECT_EQ(*(it + 1), text);  // the whole text, however long
}

TEST_F(InputErrorGoingOn, ReportResetsTheRecord) {
  tably(e, unchecked("$L50$U31x$q"));
  EXPECT_EQ(e.lenlin, 128);
  EXPECT_EQ(e.ounit, 6);
  EXPECT_EQ(e.kdf, 16);
  EXPECT_EQ(e.lentry, 1);
}

TEST_F(InputErrorGoingOn, SuppressedReportCountsTheInputErrorOnly) {
  // A message is printed only when its print level is above lprint, and an input error has print
  // level 8.
  e.lprint = 8;
  tably(e, unchecked("abc$q"));
  // Only the pending-line part and the excerpt, text and detail are printed.
  EXPECT_EQ(cap.lines(),
            (lines{"", "", "Was getting ready to output:", "abc", "\"abc$q\"", "All of text",
                   "abc$q", "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."}));
  // Without the printed report the extra 1 is not added.
  EXPECT_EQ(e.errcnt, 1000000);
  EXPECT_EQ(e.lentry, 1);
}

TEST(ErrorMessage, OrdinaryTextWithStopLevelZero) {
  tt::capture cap;
  tably_ty e;
  // Stop level 0 leaves out the bars and the header and only adds an empty line after the text. It
  // still counts as a message: 04 and index 0 give 4000.
  tably(e, "$E04body text");
  EXPECT_EQ(cap.lines(), (lines{"body text", ""}));
  EXPECT_EQ(e.errcnt, 1);
  EXPECT_EQ(e.maxerr, 4000);
}

TEST(ErrorMessage, IndexFromIdatOnlyWithPositiveStopLevel) {
  tt::capture cap;
  tably_ty e;
  auto d = ints({7, 5});
  tably(e, "$E34first=$I", {.idat = d});
  EXPECT_EQ(cap.lines(), (lines{"", rep('$', 128),
                                "Undefined reports error: Stop level=3 Print level=4 Error index=7",
                                "first=5", rep('$', 128), ""}));
  EXPECT_EQ(e.maxerr, 34007);
  auto x = ints({-12});
  tably(e, "$E04v=$I", {.idat = d, .ix = x});
  EXPECT_EQ(cap.lines().at(6), "v=7");
  EXPECT_EQ(e.maxerr, 34007);  // 4012 is smaller
}

TEST(ErrorMessage, SuppressedMessageStillCounts) {
  tt::capture cap;
  tably_ty e;
  // Print level 3 is not above the default lprint, so nothing is printed and errcnt stays 0, but
  // maxerr still records the message.
  tably(e, "$E33quiet");
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(e.maxerr, 33000);
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(e.lentry, 1);
}

TEST(ErrorMessage, SuppressedOverThreeCalls) {
  tt::capture cap;
  tably_ty e;
  tably(e, "$E22one$C");
  // The value 5 marks a suppressed message left open by $C. Text of the next calls is swallowed
  // too, until a call without $C ends the message and sets lentry back to 1.
  EXPECT_EQ(e.lentry, 5);
  tably(e, "two$C");
  EXPECT_EQ(e.lentry, 5);
  tably(e, "three");
  EXPECT_EQ(e.lentry, 1);
  EXPECT_TRUE(cap.lines().empty());
  tably(e, "four");
  EXPECT_EQ(cap.lines(), lines{"four"});
}

TEST(ErrorMessage, NameStopsAtABlankOrControlCharacter) {
  tt::capture cap;
  tably_ty e;
  // The name ends at its first blank, so a leading blank leaves it empty and the header begins
  // with the blank before "reports".
  set_ename(e, " lead");
  tably(e, "$E34x");
  EXPECT_EQ(cap.lines().at(2), " reports error: Stop level=3 Print level=4 Error index=0");
  tably_ty f;
  std::memcpy(f.ename, "abcdefghijklmnopqrstuvwxyz012345", 32);  // 32 characters, no end
  tably(f, "$E34x");
  // Each message takes six lines here, from the empty line before the bar to the one after, so the
  // second header is at 6 + 2 = 8.
  EXPECT_EQ(
      cap.lines().at(8),
      "abcdefghijklmnopqrstuvwxyz012345 reports error: Stop level=3 Print level=4 Error index=0");
}

TEST(ErrorMessage, ShortLineLengthCutsTheFinalLine) {
  auto r = tt::run_in_child([] {
    tably_ty e;
    e.line_len = 20;
    tably(e, "$E99x");
  });
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "$$$$ Fatal error -- ");  // 20 characters
}

TEST(ErrorMessage, ContinuedMessageKeepsErrorUnit) {
  tt::capture cap;
  cap.add_unit(44);
  tably_ty e;
  e.eunit = 44;
  tably(e, "$E34part one$C");
  // Between the two calls the record stays switched to the error unit, which is how the second
  // call, with no $E of its own, still writes to 44. Ending the message restores unit 6.
  EXPECT_EQ(e.ounit, 44);
  tably(e, "part two$Npart three");
  EXPECT_EQ(e.ounit, 6);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(
      cap.unit_lines(44),
      (lines{"", rep('$', 128), "Undefined reports error: Stop level=3 Print level=4 Error index=0",
             "part one", "part two", "part three", rep('$', 128), ""}));
}

TEST(ErrorMessage, BodyIsBrokenAtTheLineLength) {
  tt::capture cap;
  tably_ty e;
  e.line_len = 40;
  tably(e,
        "$E34Each line of output is broken at a blank so that no line is longer than the line "
        "length.");
  // The bars and the body follow the line length of 40, but the header is longer than that and is
  // printed whole.
  EXPECT_EQ(
      cap.lines(),
      (lines{"", rep('$', 40), "Undefined reports error: Stop level=3 Print level=4 Error index=0",
             "Each line of output is broken at a blank", "so that no line is longer than the line",
             "length.", rep('$', 40), ""}));
}

}  // namespace
