// The stop handler: what it is called with, what the record looks like when
// it returns, a handler that throws, and the default exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_binding.hpp"

using namespace tably_d_m;
using tb::cat;
using tb::header;
using tb::message;

namespace {

struct seen_stop {
  int32_t stop_level, print_level, error_index;
  std::string name;
  bool operator==(const seen_stop&) const = default;
};
std::ostream& operator<<(std::ostream& o, const seen_stop& s) {
  return o << "{" << s.stop_level << ", " << s.print_level << ", " << s.error_index << ", \"" << s.name
           << "\"}";
}

std::vector<seen_stop> stops;

void note_stop(const stop_info& s) {
  stops.push_back({s.stop_level, s.print_level, s.error_index, std::string(s.name)});
}

// Installs note_stop for one test and puts the previous handler back.
class handler_scope {
 public:
  explicit handler_scope(stop_handler h = note_stop) : before_(set_stop_handler(h)) { stops.clear(); }
  ~handler_scope() { set_stop_handler(before_); }

 private:
  stop_handler before_;
};

const std::string final_line = "$$$$ Fatal error -- Program stopped. " + tt::rep('$', 91);

// A record stopped by a handler that returned is as after $B.
void expect_settled(const tably_ty& e) {
  EXPECT_EQ(e.lentry, 1);
  EXPECT_EQ(e.ounit, e.munit);
  EXPECT_EQ(e.kdf, e.fpprec);
  EXPECT_EQ(e.lenlin, e.line_len);
}

TEST(StopHandler, FatalMessageAndInputErrorReachTheHandlerAndTheCallReturns) {
  struct stop_case {
    const char* what;
    std::string text;
    std::vector<int32_t> idat;
    std::vector<std::string> lines;
    seen_stop want;
  };
  const stop_case cases[] = {
      {"fatal message",
       "$E56$L60$D3Fatal error called with what = $I.",
       {99, 3},
       // The rule and the final line after the body are as long as the line
       // length in force, 60.
       {"", tb::rule, header("my", 5, 6, 99), "Fatal error called with what = 3.",
        "There have been no errors prior to this one.", "$$$$ Fatal error -- Program stopped. " + tt::rep('$', 23)},
       {5, 6, 99, "my solver"}},  // the handler has the whole name, the header up to a blank
      {"input error",
       "Value $q",
       {},
       {"", "", "Was getting ready to output:", "Value ", "", tb::rule, header("my", 4, 8, 0),
        "Error in inputs to tably.  The offending input text is near the end of:", "\"Value $q\"",
        "All of text", "Value $q", "Following a $, must be A-Z, y, 0-9 or a $.  You have a q.",
        "There have been no errors prior to this one.", final_line},
       {4, 8, 0, "my solver"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    handler_scope h;
    tt::capture cap;
    tably_ty e;
    set_ename(e, "my solver");
    tably_data d;
    if (!k.idat.empty()) d.idat = k.idat;
    tably(e, k.text, d);
    EXPECT_EQ(cap.lines(), k.lines);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], k.want);
    expect_settled(e);
    EXPECT_EQ(e.errcnt, 0);  // the stop itself is not counted
    EXPECT_EQ(e.maxerr, 0);
    tably(e, "The next call prints.$N");
    EXPECT_EQ(cap.lines().back(), "The next call prints.");
  }
}

// The statistics keep the errors before the stop, as its summary shows them.
TEST(StopHandler, StatisticsCountTheErrorsBeforeTheStop) {
  handler_scope h;
  tt::capture cap;
  tably_ty e;
  set_ename(e, "dsample");
  const int32_t first[] = {7};
  tably(e, "$E34Not fatal.", {.idat = first});
  tably(e, "$E56Fatal.");
  EXPECT_TRUE(tt::contains_in_order(
      cap.lines(), {"Fatal.", "Previously there have been 1 error messages.  The most serious had a",
                    "stop index of 3, a print index of 4, and an |error index| of 7", final_line}));
  EXPECT_EQ(e.errcnt, 1);
  EXPECT_EQ(e.maxerr, 34007);
  EXPECT_EQ(stops, (std::vector<seen_stop>{{5, 6, 0, "dsample"}}));
}

// A stop inside a table row: the table is finished before the message, and
// afterwards a new table starts as on a fresh record.
TEST(StopHandler, StopInsideATableLeavesNoTableOpen) {
  handler_scope h;
  tt::capture cap;
  tably_ty e;
  e.line_len = 40;
  const char* heading = "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|";
  const char* row = "   1        a1        b1        c1        d1        e1";
  tably(e, heading);
  tably(e, row);
  tably(e, "$E56Stop.");
  ASSERT_EQ(stops.size(), 1u);
  expect_settled(e);
  EXPECT_EQ(e.brk_lines, 0);
  const auto before = cap.lines();
  EXPECT_EQ(std::vector<std::string>(before.begin(), before.begin() + 4),
            (std::vector<std::string>{"   N         a         b         c", "   1        a1        b1        c1",
                                      "   N         d         e", "   1        d1        e1"}));
  tably(e, heading);
  tably(e, row);
  tably(e, "$B");
  const auto after = cap.lines();
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
            (std::vector<std::string>{"   N         a         b         c", "   1        a1        b1        c1",
                                      "   N         d         e", "   1        d1        e1"}));
}

struct thrown_stop {
  int32_t stop_level;
};

void throw_stop(const stop_info& s) { throw thrown_stop{s.stop_level}; }

TEST(StopHandler, AThrowingHandlerLeavesEverythingUsable) {
  handler_scope h(throw_stop);
  tt::capture cap;
  tably_ty e;
  EXPECT_THROW(tably(e, "$E56Fatal."), thrown_stop);
  expect_settled(e);
  tably(e, "After the throw.$N");
  EXPECT_EQ(cap.lines().back(), "After the throw.");

}

TEST(StopHandler, SetReturnsThePreviousHandlerAndNullRestoresTheDefaultExit) {
  auto r = tt::run_in_child([] {
    set_stop_handler(note_stop);
    if (set_stop_handler(nullptr) != note_stop) tb::note("previous handler lost");
    tably_ty e;
    tably(e, "$E56Fatal.");
    tb::note("not reached");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, tb::fatal(header("Undefined", 5, 6, 0), {"Fatal."}));
}

}  // namespace
