// Checking texts before they run: check_text and dtably_check_text find the
// input errors a text alone decides, with the error number, detail line and
// position the engine's report of the same text has.
#include <gtest/gtest.h>

#include <tably/dtably.h>
#include <tably/tably.hpp>

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;

namespace {

// What the engine reported for a text: the error and position that ended
// the call, the excerpt line and the detail lines of the report.
struct engine_report {
  call_ended ended;
  std::string excerpt;
  lines detail;
};

// Runs a text in a fresh record that neither stops nor suppresses anything,
// with ample data (or none), and reads its report.
engine_report run_engine(const std::string& text, const tably_data& d) {
  tt::capture cap;
  tably_ty e;
  e.lstop = 9;
  e.lprint = -1;
  e.dblev = INT32_MAX;
  engine_report r;
  r.ended = run_call(e, text, d);
  const tt::report_parts p = tt::read_report(cap.lines());
  r.excerpt = p.excerpt;
  r.detail = p.detail;
  return r;
}

struct bad_text {
  const char* text;
  int32_t ierr;
  int32_t position;
  const char* detail;
};

// Every kind of input error the text alone decides, with the report the
// engine gives for it.
const bad_text bad_texts[] = {
    // The scan and the plain directives.
    {"Value $q", 11, 8, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."},
    {"$ x", 11, 2, "Following a $, must be A-Z, y, 0-9 or a $.  You have a  ."},
    {"$", 4, 1, "Attempt to access text past the end"},
    {"ab$", 4, 3, "Attempt to access text past the end"},
    {"$12", 4, 3, "Attempt to access text past the end"},
    {"$3I", 11, 3, "J, G, F, T or ' ' must follow a $X.  You have a I."},
    {"ok $O", 1, 5, "$O is only allowed as part of vector or matrix output."},
    {"$K9$q", 11, 5, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."},  // past a $K
    {"$Yab$q$y", 11, 6, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."},
    // Error messages.
    {"$E3", 4, 2, "Attempt to access text past the end"},
    {"$E3x", 1, 4, "Two digits must follow a $E"},
    {"$Ea1", 1, 4, "Two digits must follow a $E"},
    {"ab$E34", 1, 4, "$E must be the first thing in text."},
    {"$I$E34", 1, 4, "$E must be the first thing in text."},
    {"$E34 message $q", 11, 15, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q."},
    // User formats.
    {"$F", 4, 2, "Attempt to access text past the end"},
    {"$FX5", 11, 3, "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a X."},
    {"$FF0.1", 1, 4, "Field width for a format statement must be > 0"},
    {"$FI-3", 1, 5, "Field width for a format statement must be > 0"},
    {"$FF8", 1, 4, "Problem with text of user format."},
    {"$FE10x", 1, 5, "Problem with text of user format."},
    {"$FF8.2$FX", 11, 9, "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a X."},
    {"$G", 7, 2, "G used with no format defined"},
    {"$FI3$G", 7, 6, "G used with no format defined"},
    {"$3J", 7, 3, "J used with no format defined"},
    {"$FF5.1$J", 7, 8, "J used with no format defined"},
    // Bit strings.
    {"$QB", 4, 2, "Attempt to access text past the end"},
    {"$QXI", 11, 3, "Letter following $Q must a B, O or Z.  You have a X."},
    {"$QBW", 11, 4, "Second letter following $Q must be an I or a W.  You have a W."},
    // Complex numbers.
    {"$Z", 4, 2, "Attempt to access text past the end"},
    {"$ZX", 11, 3, "An R, F, G, V, or A, must follow $Z.  You have a X."},
    {"$ZG", 7, 3, "$ZG (or F) used with no format defined"},
    {"$ZF", 4, 3, "Attempt to access text past the end"},
    {"$ZFX5.1", 11, 4, "Format letter for $ZF must be 'F', 'E', or 'D'.  You have a X."},
    {"$ZFE10.3,xyz", 11, 10, "Format letter for $ZF must be 'F', 'E', or 'D'.  You have a x."},
    {"$ZFF0.1", 1, 5, "Field width for a format statement must be > 0"},
    {"$ZFD,F8", 1, 7, "Problem with text of user format."},
    // Matrix options.
    {"$M$O?1$O$O", 1, 4, "Confused by text following $O"},
    {"$A$T$O>x$O$O", 1, 6, "Confused by text following $O"},
    {"$M$O|x5$O$O", 1, 5, "Confused by text following $O"},
    {"$M$O|55$O$O", 1, 5, "Headings can have at most 9 characters"},
    {"$M$O$O|55", 1, 7, "Headings can have at most 9 characters"},
    {"$ZA$O-2|46x$O$O", 1, 8, "Headings can have at most 9 characters"},
    {"$M$O<1C$O$N", 1, 9, "$O missing in matrix format"},
    {"$A$O 5Earth", 1, 4, "$O missing in matrix format"},
    {"$M$O", 1, 4,
     "$O is only allowed as part of vector or matrix output."},  // too short for options
    // Headings.
    {"$H|4RN|3Rabcd|", 1, 14, "$H text has insufficient room for heading"},
    {"$H|4XNN|", 11, 8,
     "C, R, or L (upper case) must be used for column justification and text terminated with the "
     "special "
     "character.  You have a X."},
    {"$H|4RN|5", 1, 7,
     "$H text does not end with character following the $H, or no space for heading info. after "
     "the "
     "special character."},
    {"$H|4RN|6R$|", 11, 11, "Following a $, must be A-Z, y, 0-9 or a $.  You have a |."},
    {"$HF4RNF6R$F", 4, 11, "Attempt to access text past the end"},  // F is the special character
    {"$N$H|9R$$x|2Labc|", 1, 17, "$H text has insufficient room for heading"},
};

class BadText : public ::testing::TestWithParam<bad_text> {};

TEST_P(BadText, CheckerAndEngineReportTheSame) {
  const bad_text& b = GetParam();
  const text_problem p = check_text(b.text);
  EXPECT_EQ(p.ierr, b.ierr);
  EXPECT_EQ(p.position, b.position);
  EXPECT_STREQ(p.detail, b.detail);

  tt::ample_data a;
  const engine_report r = run_engine(b.text, a.d);
  EXPECT_EQ(r.ended.ierr, b.ierr);
  EXPECT_EQ(r.ended.position, b.position);
  EXPECT_EQ(r.detail, lines{b.detail});
  // The excerpt ends two characters after the position.
  const std::string text = b.text;
  const std::size_t end =
      std::min<std::size_t>(static_cast<std::size_t>(b.position) + 2, text.size());
  EXPECT_EQ(r.excerpt, "\"" + text.substr(0, end) + "\"");

  int pos = -1;
  char detail[128];
  EXPECT_EQ(dtably_check_text(b.text, &pos, detail, sizeof detail), b.ierr);
  EXPECT_EQ(pos, b.position);
  EXPECT_STREQ(detail, b.detail);
}

INSTANTIATE_TEST_SUITE_P(Check, BadText, ::testing::ValuesIn(bad_texts));

// Good texts using every directive, each form of it.
#define GOOD_TEXTS(X)                                                                             \
  X("plain text only")                                                                            \
  X("100$$ and $5 x")                                                                             \
  X("$A")                                                                                         \
  X("$A$T") X("rmat:$A$O<1C$O$O") X("$A$O-2|11<>$O-3<2R:$O")                                      \
      X("$NJust printing part of text.$K2  And some more.$K4  But not all of it!") X("ab$B") X(   \
          "$E34Start of error message.$NSecond line$C") X("$E04 body of a message with $H in it") \
          X("$D4x=$R$D-2y=$R$Dz=$R$D0") X("$FI5$FI5.3$2FI3$J$3J")                                 \
              X("$FF8.4$G$FE10.3$2G$FD$G$FF8.x") X("$0FI3 no values")                             \
                  X("$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|") X("$H|4CN|10Cab|9Cxyz|10Lleft|")          \
                      X("$H|5RI|3RKQ|CF|44CHigh Order Predicted Differences|") X("$H|5R$I|8C$$|") \
                          X("$H|4RN$Y|6Rc$I$y|") X("x = 1 2 3$H y = 10 11$H")                     \
                              X("i=$I r=$R x=$X x2=$X2 x9=$X9") X("$L80$L5$L300 line lengths")    \
                                  X("$Mimat:$M$T$O 5Earth  Air$O$O") X("$M$O<1C$O$O$ZA$T")        \
                                      X("$N$P$N") X("$QBI $QOI $QZI$N$QZV") X("$S")               \
                                          X("ab$Tc$14T$T") X("$U$U6 to unit six$U")               \
                                              X("$V$V$O-3$W$W$O10") X("x$Yab$y")                  \
                                                  X("$ZR $ZFE10.3 $ZFE9.3,F8.2 $ZG $ZFD$ZG")      \
                                                      X("$ZV$ZV$O2")

#define AS_ELEMENT(t) t,
const char* const good_texts[] = {GOOD_TEXTS(AS_ELEMENT)};
#undef AS_ELEMENT

TEST(GoodText, NothingIsFoundAndTheEngineAgrees) {
  tt::ample_data a;
  for (const char* t : good_texts) {
    SCOPED_TRACE(t);
    const text_problem p = check_text(t);
    EXPECT_EQ(p.ierr, 0);
    EXPECT_EQ(p.position, 0);
    EXPECT_STREQ(p.detail, "");
    EXPECT_EQ(dtably_check_text(t, nullptr, nullptr, 0), 0);
    EXPECT_EQ(run_engine(t, a.d).ended.ierr, 0);
  }
}

// The same texts as literals in calls of tably(): they compile, checked when
// the program is compiled, and print without an input error.
TEST(GoodText, LiteralsCompileAndRun) {
  tt::capture cap;
  tt::ample_data a;
  const tably_data d = a.d;
  int32_t input_errors = 0;
  auto count = [&](const tably_ty& e) { input_errors += e.errcnt / 1000000; };
#define AS_CALL(t)  \
  {                 \
    tably_ty e;     \
    e.lstop = 9;    \
    tably(e, t, d); \
    count(e);       \
  }
  GOOD_TEXTS(AS_CALL)
#undef AS_CALL
  tably_ty e;
  e.lstop = 9;
  tably(e, "x=$R$N", {.rdat = d.rdat});  // the data of a call written in place
  count(e);
  EXPECT_EQ(input_errors, 0);
}

// Texts that are not literals are taken as they are, and the engine checks
// them when they run; unchecked() passes a bad literal on purpose.
TEST(RunTimeText, IsCheckedByTheEngine) {
  tt::capture cap;
  tably_ty e;
  e.lstop = 9;
  const std::string s = "Value $q";
  const std::string_view v = s;
  const char* p = s.c_str();
  char* q = const_cast<char*>(s.c_str());
  char buf[16];
  std::snprintf(buf, sizeof buf, "Value $%c", 'q');
  tably(e, s);
  tably(e, v);
  tably(e, p);
  tably(e, q);
  tably(e, buf);
  tably(e, unchecked("Value $q"));
  EXPECT_EQ(e.errcnt, 6 * 1000001);
  // An array holds its text up to its first NUL.
  char padded[32] = "x=$$";
  tably(e, padded);
  EXPECT_EQ(e.errcnt, 6 * 1000001);
  EXPECT_TRUE(tt::contains_in_order(cap.lines(), {"x=$"}));
}

// Text after $B is never looked at: a literal with some does not compile
// (tests/check_text_compile.cmake), but the engine and the checks at run
// time take such a text as before, printing up to the $B and reporting
// nothing about what follows.
TEST(TextAfterB, IsIgnoredWhenTheTextIsNotALiteral) {
  for (const std::string t : {"a=1$B$q after the end is never read", "ab$B ", "$H|4RN|5Lab$B|"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(check_text(t).ierr, 0);
    EXPECT_EQ(dtably_check_text(t.c_str(), nullptr, nullptr, 0), 0);
  }
  tt::capture cap;
  tably_ty e;
  e.lstop = 9;
  tably(e, std::string("a=1$B$q after the end is never read"));
  tably(e, unchecked("b=2$BCounts:$M"));
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(cap.lines(), (tt::lines{"a=1", "b=2"}));
}

// Errors that need the data, the record or the output so far are left to
// the engine: the check finds nothing, the engine reports them.
struct run_time_case {
  const char* why;
  const char* text;
  int32_t ierr;
  const char* detail;  // its first line
};

TEST(LeftToRunTime, TheCheckFindsNothingTheEngineReports) {
  const std::vector<int32_t> idat{1, 2, 3};
  const std::vector<double> rdat{1, 2};
  const std::vector<int32_t> ix{40};
  const std::vector<int32_t> imat{1, 2};
  tably_data d;
  d.idat = std::span<const int32_t>(idat);
  d.rdat = std::span<const double>(rdat);
  d.ix = std::span<const int32_t>(ix);
  d.imat = matrix_view<int32_t>{imat.data(), 1, 2};
  const run_time_case cases[] = {
      {"an absent array", "$ZR", 2, "$Z used, but the call does not contain zdat"},
      {"data used up", "$I$I$I$I", 5, "Requested data is above upper bound 3 of idat"},
      {"an element of ix beyond its size", "$X2", 5, "Requested data is above upper bound 1 of ix"},
      {"sizes of a sparse column", "$S", 8, "Sizes of idat and rdat are 3 and 2."},
      {"words of a bit vector", "$QBV", 9,
       "Bit strings require 2 words, but the space n idat for this vector of bit strings"},
      {"label texts beyond the text", "$M$O 9Earth$O$O", 1,
       "Attempt to access text past the end.  Bad count on heading?"},
      {"numbers wider than the line", "$D16$V$O-1000", 10,
       "Current numbers require a line length of 24 but your line length is only 20."},
      {"text before $E that a line break may remove", "Note: $E34", 1,
       "$E must be the first thing in text."},
      {"a heading column whose width comes from the record", "$H|4RN|CF|", 1,
       "$H text has insufficient room for heading"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(check_text(c.text).ierr, 0);
    tt::capture cap;
    tably_ty e;
    e.lstop = 9;
    e.line_len = 20;
    e.fpprec = -20;  // a heading column without width is then too narrow for any text
    EXPECT_EQ(run_call(e, c.text, d).ierr, c.ierr);
    EXPECT_TRUE(tt::contains_in_order(cap.lines(), {c.detail})) << tt::join(cap.lines());
  }
}

// The state the check keeps: user formats of the text so far, whether the
// line is empty, an open error message, $B.
TEST(Check, FollowsTheStateTheTextDecides) {
  const struct {
    const char* text;
    int32_t ierr;
  } cases[] = {
      {"$FF5.1$G$2G", 0}, {"$FI3$J", 0},      {"$FI3$G", 7},   {"$ZFD$ZG", 0},
      {"$FF5.1$ZG", 7},   {"x$N$E34", 0},     {"$V$E34", 0},   {"$M$E34", 0},
      {"$$$E34", 1},      {"$ZR$E34", 1},     {"$QBI$E34", 1}, {"$E34$H|4XNN|", 0},
      {"$Nx$H|4XNN|", 0}, {"$N$H|4XNN|", 11}, {"$B$G", 0},     {"abc$C$G", 7},
      {"$H$q", 0},        {"$H|4XN", 0},  // too short for a heading: the call ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(check_text(c.text).ierr, c.ierr);
  }
}

TEST(Check, RunsAtCompileTime) {
  constexpr text_problem p = check_text("Value $q");
  static_assert(p.ierr == 11 && p.position == 8);
  static_assert(check_text("x=$R$N").ierr == 0);
  EXPECT_STREQ(p.detail, "Following a $, must be A-Z, y, 0-9 or a $.  You have a q.");
}

TEST(DtablyCheckText, CutsTheDetailAndTakesNullArguments) {
  char detail[10];
  std::memset(detail, 'x', sizeof detail);
  int pos = 0;
  EXPECT_EQ(dtably_check_text("$G", &pos, detail, 10), 7);
  EXPECT_EQ(pos, 2);
  EXPECT_STREQ(detail, "G used wi");  // 9 characters and the NUL

  std::memset(detail, 'x', sizeof detail);
  EXPECT_EQ(dtably_check_text("$G", nullptr, detail, 1), 7);
  EXPECT_EQ(detail[0], '\0');
  EXPECT_EQ(detail[1], 'x');
  EXPECT_EQ(dtably_check_text("$G", nullptr, detail, 0), 7);  // nothing written
  EXPECT_EQ(detail[1], 'x');
  EXPECT_EQ(dtably_check_text("$G", nullptr, nullptr, 10), 7);

  pos = -1;
  EXPECT_EQ(dtably_check_text(nullptr, &pos, detail, 10), 0);
  EXPECT_EQ(pos, 0);
  EXPECT_STREQ(detail, "");
}

}  // namespace
