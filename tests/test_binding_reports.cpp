// The binding's reports made through the caller's record (U, Z, B3, B4)
// are printed and act by their levels whatever message is open or
// suppressed on the record, or whatever table is open; afterwards the
// record's own message or table goes on as before.
#include <unistd.h>

#include <gtest/gtest.h>

#include "cbinding/dtablycall.hpp"
#include "test_binding.hpp"

using namespace tably_d_m;
using tt::cat;
using tt::header;
using tt::message;

namespace {

const std::string b3_body =
    "In a call to dtablycall from dtably, slen=4500 > max_slen=4096, either decrease slen, or "
    "increase max_slen in dtablycall_m.";
const std::vector<std::string> u_body = {
    "Undefined option flag with value = 2021 when callingdtably().",
    "Was the required trailing 0 or arguments neglected?",
    "This may be either near the beginning of optional groups or it could be near group m_rdat"};
const std::vector<std::string> z_body = {
    "Dimensions of array are too big: [-1, 0].",
    "Probably forgotten or misplaced arguments using group 1, with name m_rdat"};

struct report_case {
  const char* what;
  void (*call)(dtably_ty*);
  std::string name;  // U names the record "dtably"
  int index;
  std::vector<std::string> body;
};

const double r[] = {1.0};
const report_case reports[] = {
    {"Z", [](dtably_ty* e) { dtably(e, "not printed", m_rdat, -1, r, 0); }, "caller", 2, z_body},
    {"B3", [](dtably_ty* e) { dtably(e, tt::rep('x', 4500).c_str(), 0); }, "caller", 3, {b3_body}},
    {"U", [](dtably_ty* e) { dtably(e, "not printed", 2021, 0); }, "dtably", 1, u_body},
};

// With the default thresholds each report stops the program, also when the
// call would have been the continuation of a suppressed message.
TEST(BindingReports, AfterASuppressedContinuedMessageTheReportStillStops) {
  for (const auto& k : reports) {
    SCOPED_TRACE(k.what);
    auto res = tt::run_in_child([&] {
      dtably_ty e = tb::record("caller");
      dtably(&e, "$E23 below the print level$C", 0);
      k.call(&e);
      tb::note("not reached");
    });
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 0);
    // The suppressed message raised maxerr to 23000 without counting.
    EXPECT_EQ(res.lines,
              tt::fatal(header(k.name, 9, 9, k.index), k.body,
                        {"Previously there have been 0 error messages.  The most serious had a",
                         "stop index of 2, a print index of 3, and an |error index| of 0"}));
  }
}

// When the program goes on, the suppressed message is still suppressed:
// the next call with "$C" continues it, the one after ends it unprinted.
TEST(BindingReports, ASuppressedMessageGoesOnAfterTheReport) {
  for (const auto& k : reports) {
    SCOPED_TRACE(k.what);
    tt::capture cap;
    dtably_ty e = tb::record("caller");
    e.lstop = 9;
    dtably(&e, "$E23 below the print level$C", 0);
    k.call(&e);
    dtably(&e, "still suppressed$C", 0);
    dtably(&e, "its last part", 0);
    dtably(&e, "Ordinary output.", 0);
    EXPECT_EQ(cap.lines(),
              cat({message(header(k.name, 9, 9, k.index), k.body), {"Ordinary output."}}));
    EXPECT_EQ(e.errcnt, 1);
    EXPECT_EQ(e.maxerr, 99000 + k.index);
  }
}

// A printed message continued with $C: the report is a message of its own,
// then the next call finishes the caller's message.
TEST(BindingReports, AnOpenPrintedMessageIsFinishedAfterTheReport) {
  for (const auto& k : reports) {
    SCOPED_TRACE(k.what);
    tt::capture cap;
    dtably_ty e = tb::record("caller");
    e.lstop = 9;
    dtably(&e, "$E34Start of the message.$C", 0);
    k.call(&e);
    std::strcpy(e.ename, "caller");
    dtably(&e, "Its end.", 0);
    EXPECT_EQ(cap.lines(),
              cat({{"", tt::rule(), header("caller", 3, 4, 0), "Start of the message."},
                   message(header(k.name, 9, 9, k.index), k.body),
                   {"Its end.", tt::rule(), ""}}));
    EXPECT_EQ(e.errcnt, 2);
  }
}

// An open table: the report does not end it; the rows after it keep their
// columns and the held-back section comes at $B.
TEST(BindingReports, AnOpenTableGoesOnAfterTheReport) {
  for (const auto& k : reports) {
    SCOPED_TRACE(k.what);
    tt::capture cap;
    dtably_ty e = tb::record("caller");
    e.lstop = 9;
    e.line_len = 40;
    dtably(&e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|", 0);
    dtably(&e, "   1        a1        b1        c1        d1        e1", 0);
    k.call(&e);
    dtably(&e, "   2        a2        b2        c2        d2        e2", 0);
    dtably(&e, "$B", 0);
    // The report's frame is as long as the line length; its body is left
    // out of the comparison.
    const std::string rule40 = tt::rep('$', 40);
    const auto got = cap.lines();
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 5),
              (std::vector<std::string>{"   N         a         b         c",
                                        "   1        a1        b1        c1", "", rule40,
                                        header(k.name, 9, 9, k.index)}));
    EXPECT_EQ(std::vector<std::string>(got.end() - 6, got.end()),
              (std::vector<std::string>{rule40, "", "   2        a2        b2        c2",
                                        "   N         d         e", "   1        d1        e1",
                                        "   2        d2        e2"}));
  }
}

// A report's fence starts the record afresh with its line length as every
// reset takes it, kept within 1 to 249: a C record whose line_len is below
// 1 gets lines of one character, as its own calls do, instead of a line
// length the line output can never reach (which wrote empty lines forever).
TEST(BindingReports, TheFenceKeepsTheLineLengthInRange) {
  for (const int len : {-5, 0, 300}) {
    SCOPED_TRACE(len);
    auto res = tt::run_in_child([&] {
      alarm(10);  // a hang ends the child instead of the test run
      dtably_ty e = tb::record("caller");
      e.line_len = len;
      e.lstop = 9;
      dtably(&e, "$E23 below the print level$C", 0);
      dtably(&e, "not printed", m_rdat, -1, r, 0);
      tb::note("went on");
    });
    EXPECT_TRUE(res.exited);
    const std::string rule = len > 0 ? tt::rep('$', 249) : "$";
    EXPECT_TRUE(tt::contains_in_order(res.lines, {"", rule, header("caller", 9, 9, 2)}))
        << tt::join(res.lines);
    EXPECT_TRUE(tt::contains_in_order(res.lines, {rule, "", "went on"})) << tt::join(res.lines);
  }
}

// A report that stops while a wide table is open (the handler returns):
// the table is finished first, as a message ends a table (its held-back
// sections printed, its store released), the report follows framed at the
// record's line length, and the record is as after $B.
int stops_seen = 0;
void count_stop(const stop_info&) { ++stops_seen; }

TEST(BindingReports, AReportThatStopsFinishesAnOpenTableFirst) {
  const std::string rule40 = tt::rep('$', 40);
  for (const auto& k : reports) {
    SCOPED_TRACE(k.what);
    const stop_handler before = set_stop_handler(count_stop);
    stops_seen = 0;
    tt::capture cap;
    dtably_ty e = tb::record("caller");
    e.line_len = 40;
    dtably(&e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|", 0);
    dtably(&e, "   1        a1        b1        c1        d1        e1", 0);
    k.call(&e);
    EXPECT_EQ(stops_seen, 1);
    EXPECT_EQ(dtablycall_m::SE[e.cstruct - 1].rec.sunit, 0) << "the store is released";
    EXPECT_EQ(dtablycall_m::SE[e.cstruct - 1].rec.lentry, 1);
    const auto got = cap.lines();
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 7),
              (std::vector<std::string>{"   N         a         b         c",
                                        "   1        a1        b1        c1",
                                        "   N         d         e", "   1        d1        e1", "",
                                        rule40, header(k.name, 9, 9, k.index)}));
    EXPECT_EQ(std::vector<std::string>(got.end() - 2, got.end()),
              (std::vector<std::string>{"There have been no errors prior to this one.",
                                        "$$$$ Fatal error -- Program stopped. $$$"}));
    std::strcpy(e.ename, "caller");
    dtably(&e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|", 0);  // a new table, as on a fresh record
    dtably(&e, "   2        a2        b2        c2        d2        e2", 0);
    dtably(&e, "$B", 0);
    const auto after = cap.lines();
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<std::ptrdiff_t>(got.size()),
                                       after.end()),
              (std::vector<std::string>{"   N         a         b         c",
                                        "   2        a2        b2        c2",
                                        "   N         d         e", "   2        d2        e2"}));
    set_stop_handler(before);
  }
}

// A report that stops while a message is open: the message is closed first
// (its rule and empty line; one that would not stop is counted, and the
// report's summary says so), then the report.
TEST(BindingReports, AReportThatStopsClosesAnOpenMessageFirst) {
  struct open_case {
    const char* what;
    const char* start;
    std::vector<std::string> summary;
    int32_t errcnt;
  };
  const open_case opens[] = {
      {"a message that does not stop",
       "$E34Start of the message.$C",
       {"Previously there have been 1 error messages.  The most serious had a",
        "stop index of 3, a print index of 4, and an |error index| of 0"},
       1},
      {"a message that was to stop",
       "$E56Start of the message.$C",
       {"There have been no errors prior to this one."},
       0},
  };
  for (const auto& o : opens) {
    for (const auto& k : reports) {
      SCOPED_TRACE(std::string(o.what) + ", report " + k.what);
      const stop_handler before = set_stop_handler(count_stop);
      stops_seen = 0;
      tt::capture cap;
      dtably_ty e = tb::record("caller");
      dtably(&e, o.start, 0);
      k.call(&e);
      EXPECT_EQ(stops_seen, 1);
      EXPECT_EQ(e.errcnt, o.errcnt);
      const std::string levels = std::string(o.start).substr(2, 2);
      EXPECT_EQ(cap.lines(),
                cat({{"", tt::rule(), header("caller", levels[0] - '0', levels[1] - '0', 0),
                      "Start of the message.", tt::rule(), ""},
                     tt::fatal(header(k.name, 9, 9, k.index), k.body, o.summary)}));
      EXPECT_EQ(dtablycall_m::SE[e.cstruct - 1].rec.lentry, 1);
      set_stop_handler(before);
    }
  }
}

}  // namespace
