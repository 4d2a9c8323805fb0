// The stop handler: what it is called with, what the record looks like when
// it returns, a handler that throws, the stops of the C binding (called once
// the bridge's lock is released), and the default exit with atexit handlers
// that print.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "cbinding/dtablycall.hpp"
#include "test_binding.hpp"

using namespace tably_d_m;
using tt::cat;
using tt::header;

namespace {

struct seen_stop {
  int32_t stop_level, print_level, error_index;
  std::string name;
  bool operator==(const seen_stop&) const = default;
};
std::ostream& operator<<(std::ostream& o, const seen_stop& s) {
  return o << "{" << s.stop_level << ", " << s.print_level << ", " << s.error_index << ", \""
           << s.name << "\"}";
}

std::vector<seen_stop> stops;

void note_stop(const stop_info& s) {
  stops.push_back({s.stop_level, s.print_level, s.error_index, std::string(s.name)});
}

// Installs note_stop for one test and puts the previous handler back.
class handler_scope {
 public:
  explicit handler_scope(stop_handler h = note_stop) : before_(set_stop_handler(h)) {
    stops.clear();
  }
  ~handler_scope() { set_stop_handler(before_); }

 private:
  stop_handler before_;
};

using tt::final_line;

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
       {"", tt::rule(), header("my", 5, 6, 99), "Fatal error called with what = 3.",
        "There have been no errors prior to this one.",
        "$$$$ Fatal error -- Program stopped. " + tt::rep('$', 23)},
       {5, 6, 99, "my solver"}},  // the handler has the whole name, the header up to a blank
      {"input error",
       "Value $q",
       {},
       {"", "", "Was getting ready to output:", "Value ", "", tt::rule(), header("my", 4, 8, 0),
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
      cap.lines(),
      {"Fatal.", "Previously there have been 1 error messages.  The most serious had a",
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
            (std::vector<std::string>{"   N         a         b         c",
                                      "   1        a1        b1        c1",
                                      "   N         d         e", "   1        d1        e1"}));
  tably(e, heading);
  tably(e, row);
  tably(e, "$B");
  const auto after = cap.lines();
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(before.size()),
                                     after.end()),
            (std::vector<std::string>{"   N         a         b         c",
                                      "   1        a1        b1        c1",
                                      "   N         d         e", "   1        d1        e1"}));
}

struct thrown_stop {
  int32_t stop_level;
};

void throw_stop(const stop_info& s) { throw thrown_stop{s.stop_level}; }

// The binding's locks that a call of thread 0 on unit 6 takes are free (the
// handler and later calls can take them).
bool bridge_lock_is_free() {
  for (tably_d_m::word_lock* m :
       {&dtablycall_m::thread_lock(0), &dtablycall_m::u_lock, &tably_d_m::unit_turn(6)}) {
    if (!m->try_lock()) return false;
    m->unlock();
  }
  return true;
}

TEST(StopHandler, AThrowingHandlerLeavesEverythingUsable) {
  handler_scope h(throw_stop);
  tt::capture cap;
  tably_ty e;
  EXPECT_THROW(tably(e, "$E56Fatal."), thrown_stop);
  expect_settled(e);
  tably(e, "After the throw.$N");
  EXPECT_EQ(cap.lines().back(), "After the throw.");

  dtably_ty c = tb::record("c side");
  bool caught = false;
  try {
    dtably(&c, "$E99Fatal from C.", 0);
  } catch (const thrown_stop& s) {
    caught = true;
    EXPECT_EQ(s.stop_level, 9);
  }
  EXPECT_TRUE(caught);
  EXPECT_TRUE(bridge_lock_is_free());
  dtably(&c, "After the throw through dtably.$N", 0);
  EXPECT_EQ(cap.lines().back(), "After the throw through dtably.");
  EXPECT_EQ(c.errcnt, 0);
}

// Through the binding the handler runs after the C record got its fields
// back and the lock was released, so it may call dtably itself.
dtably_ty* watched = nullptr;
int32_t kdf_seen = 0;
bool lock_free_in_handler = false;

void print_from_handler(const stop_info& s) {
  note_stop(s);
  kdf_seen = watched->kdf;
  lock_free_in_handler = bridge_lock_is_free();
  if (lock_free_in_handler) dtably(watched, "Printed by the handler.$N", 0);
}

TEST(StopHandler, BindingCallsTheHandlerOutsideItsLockWithTheRecordUpdated) {
  handler_scope h(print_from_handler);
  tt::capture cap;
  dtably_ty c = tb::record("cside");
  c.kdf = 5;  // the stop sets it back to fpprec
  watched = &c;
  dtably(&c, "$E56Fatal.", 0);
  EXPECT_TRUE(lock_free_in_handler);
  EXPECT_EQ(kdf_seen, 16);
  EXPECT_EQ(stops, (std::vector<seen_stop>{{5, 6, 0, "cside"}}));
  EXPECT_EQ(cap.lines(),
            cat({tt::fatal(header("cside", 5, 6, 0), {"Fatal."}), {"Printed by the handler."}}));
  dtably(&c, "$E34Next.", 0);
  EXPECT_EQ(c.errcnt, 1);
}

// Every stopping report of the binding reaches the handler; the call that
// made it returns, and the record works afterwards.
TEST(StopHandler, BindingReportsThatStopReachTheHandler) {
  static const double r[] = {1.0};
  struct report_case {
    const char* what;
    void (*call)(dtably_ty*);
    seen_stop want;
  };
  const report_case cases[] = {
      {"U", [](dtably_ty* e) { dtably(e, "x", 2021, 0); }, {9, 9, 1, "dtably"}},
      {"Z", [](dtably_ty* e) { dtably(e, "x", m_rdat, -1, r, 0); }, {9, 9, 2, "caller"}},
      {"B3", [](dtably_ty* e) { dtably(e, tt::rep('x', 4097).c_str(), 0); }, {9, 9, 3, "caller"}},
      {"B4",
       [](dtably_ty* e) { dtably(e, "x", m_ptext, tt::rep('p', 81).c_str(), 0); },
       {9, 9, 4, "caller"}},
      {"O1", [](dtably_ty* e) { open_dtably_files(e, 7, "x"); }, {9, 9, 7, "open_dtably_files"}},
      {"O2",
       [](dtably_ty* e) { open_dtably_files(e, 1, "/nonexistent-tably-dir/x"); },
       {9, 9, 8, "open_dtably_files"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    handler_scope h;
    tt::capture cap;
    dtably_ty c = tb::record("caller");
    k.call(&c);
    EXPECT_EQ(stops, std::vector<seen_stop>{k.want});
    EXPECT_EQ(cap.lines().back(), final_line);
    EXPECT_TRUE(bridge_lock_is_free());
    dtably(&c, "Goes on.$N", 0);
    EXPECT_EQ(cap.lines().back(), "Goes on.");
  }
}

void set_from_c(int s, int p, int i, const char* name) { stops.push_back({s, p, i, name}); }

TEST(StopHandler, AHandlerSetFromCGetsTheNameAsACString) {
  handler_scope h(nullptr);
  EXPECT_EQ(dtably_set_stop_handler(set_from_c), nullptr);
  tt::capture cap;
  tably_ty e;
  set_ename(e, "from c   ");
  tably(e, "$E77Stop.");
  EXPECT_EQ(stops, (std::vector<seen_stop>{{7, 7, 0, "from c"}}));
  EXPECT_EQ(dtably_set_stop_handler(nullptr), set_from_c);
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
  EXPECT_EQ(r.lines, tt::fatal(header("Undefined", 5, 6, 0), {"Fatal."}));
}

// The default exit runs the program's atexit handlers, which may print
// through dtably: the bridge's lock is free by then.
dtably_ty* at_exit_record = nullptr;
void bye() { dtably(at_exit_record, "Final summary from atexit.$N", 0); }

// The ready handlers end the process as the default does, everything
// written and atexit handlers run, but with status EXIT_FAILURE.
TEST(StopHandler, ReadyHandlersExitWithFailure) {
  struct ready_case {
    const char* what;
    void (*run)();
    tt::lines want;
  };
  const ready_case cases[] = {
      {"exit_with_failure through tably",
       [] {
         set_stop_handler(exit_with_failure);
         tably_ty e;
         set_ename(e, "solver");
         const int32_t index[] = {12};
         tably(e, "$E56Diverged.", {.ix = index});
         tb::note("not reached");
       },
       tt::fatal(header("solver", 5, 6, 12), {"Diverged."})},
      {"dtably_exit_with_failure through dtably",
       [] {
         dtably_set_stop_handler(dtably_exit_with_failure);
         static dtably_ty e = tb::record("cttably");
         static dtably_ty last = tb::record("bye");
         at_exit_record = &last;
         std::atexit(bye);
         dtably(&e, "$E45 fatal$N", 0);
         tb::note("not reached");
       },
       cat({tt::fatal(header("cttably", 4, 5, 0), {" fatal"}), {"Final summary from atexit."}})},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto r = tt::run_in_child([&k] {
      alarm(5);
      k.run();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, EXIT_FAILURE);
    EXPECT_EQ(r.lines, k.want);
  }
}

TEST(StopHandler, DefaultExitLetsAtexitHandlersCallDtably) {
  const auto started = std::chrono::steady_clock::now();
  auto r = tt::run_in_child([] {
    alarm(5);  // a hang ends the child by a signal
    static dtably_ty e = tb::record("cttably");
    static dtably_ty last = tb::record("bye");
    at_exit_record = &last;
    std::atexit(bye);
    dtably(&e, "$E45 fatal$N", 0);
  });
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(r.lines, cat({tt::fatal(header("cttably", 4, 5, 0), {" fatal"}),
                          {"Final summary from atexit."}}));
}

}  // namespace
