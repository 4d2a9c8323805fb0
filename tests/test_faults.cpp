// Faults: every allocation that a workload makes, made to fail in turn
// (fault_injection.hpp), over wide tables, captures, vectors and messages
// and the C interface; opens that fail; streams whose k-th write fails.
// Nothing may be lost or garbled, no exception may leave tably() or a
// function of dtably.h, and every failure is reported where the interface
// says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "test_binding.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::cat;
using tt::header;
using tt::message;
using tt::rj;
using tt::faults::outcome;

namespace {

#define SKIP_WITHOUT_FAULTS() \
  if (!tt::faults::available()) GTEST_SKIP() << "allocations cannot be made to fail here"

std::string trace(const outcome& o) { return "allocation " + std::to_string(o.k) + " failing"; }

// ---- The helper itself.

void* blocks[3];

TEST(Faults, TheKthAllocationFailsAndOnlyThatOne) {
  SKIP_WITHOUT_FAULTS();
  std::map<long, std::string> seen;
  const long n = tt::faults::each_allocation_failing(
      [] {
        for (void*& b : blocks) b = new (std::nothrow) char[16];
      },
      [&](const outcome& o) {
        ASSERT_TRUE(o.finished) << trace(o);
        seen[o.k] = o.lines.at(0);
      },
      [] {
        std::string s;
        for (void* b : blocks) s += b ? "+" : "-";
        tb::note("%s", s.c_str());
      });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(seen, (std::map<long, std::string>{{0, "+++"}, {1, "-++"}, {2, "+-+"}, {3, "++-"}}));
}

// ---- Wide tables: a line the store cannot take is printed at once.

// Label column 4 and five columns of 10 at line length 40: section 1 holds
// N, a, b, c (34 wide), section 2 holds N, d, e (24 wide).
const std::string heading = "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|";
std::string row(int n) {
  std::string s = rj(std::to_string(n), 4);
  for (char col : std::string("abcde")) s += rj(col + std::to_string(n), 10);
  return s;
}
std::string part(int n, int section) {
  std::string s = rj(n ? std::to_string(n) : "N", 4);
  for (char col : std::string(section == 1 ? "abc" : "de"))
    s += rj(n ? col + std::to_string(n) : std::string(1, col), 10);
  return s;
}

constexpr int table_rows = 150;  // the store grows once past its first buffer
// Made before the allocations are watched: a workload allocates nothing of
// its own.
std::vector<std::string> rows;

void wide_table() {
  tably_ty e;
  e.line_len = 40;
  tably(e, heading);
  for (const std::string& r : rows) tably(e, r);
  tably(e, "$B");
  tably(e, "after the table");
}

TEST(Faults, AWideTableLosesNoLineWhenAnAllocationFails) {
  SKIP_WITHOUT_FAULTS();
  rows.clear();
  for (int n = 1; n <= table_rows; ++n) rows.push_back(row(n));
  lines first, held;
  for (int n = 0; n <= table_rows; ++n) {
    first.push_back(part(n, 1));
    held.push_back(part(n, 2));
  }
  const lines want = cat({first, held, {"after the table"}});
  lines want_sorted = want;
  std::sort(want_sorted.begin(), want_sorted.end());
  int moved_runs = 0;
  const long n = tt::faults::each_allocation_failing(wide_table, [&](const outcome& o) {
    SCOPED_TRACE(trace(o));
    ASSERT_TRUE(o.finished) << "the child ended with status " << o.status << tt::join(o.lines);
    if (o.k == 0) {
      EXPECT_EQ(o.lines, want);
      return;
    }
    // Every line once; a held-back line the store could not take comes at
    // once (its place in the block may stay blank); section 1 in order.
    lines got, got_first;
    int blanks = 0, early = 0;
    std::size_t last_first = 0;
    for (std::size_t j = 0; j < o.lines.size(); ++j)
      if (o.lines[j].size() == 34) last_first = j;
    for (std::size_t j = 0; j < o.lines.size(); ++j) {
      const std::string& l = o.lines[j];
      if (l == std::string(24, ' ')) {
        ++blanks;
        continue;
      }
      got.push_back(l);
      if (l.size() == 34) got_first.push_back(l);
      if (l.size() == 24 && j < last_first) ++early;
    }
    EXPECT_EQ(got_first, first);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want_sorted) << tt::join(o.lines);
    EXPECT_LE(blanks, early);
    if (early > 0) ++moved_runs;
  });
  EXPECT_GE(n, 2);  // the store's first buffer and its growth at least
  EXPECT_GE(moved_runs, 1) << "no run had a held-back line printed at once";
}

// ---- Captures: a line the capture cannot keep goes where unit 0's go.

std::optional<unit_capture> captured;
constexpr int captured_lines = 60;

TEST(Faults, ACaptureLosesNoLineWhenAnAllocationFails) {
  SKIP_WITHOUT_FAULTS();
  rows.clear();
  for (int k = 1; k <= captured_lines; ++k)
    rows.push_back("line " + std::to_string(k) + " of the capture");
  tt::faults::each_allocation_failing(
      [] {
        captured.emplace(6);
        tably_ty e;
        for (const std::string& r : rows) tably(e, r);
      },
      [&](const outcome& o) {
        SCOPED_TRACE(trace(o));
        ASSERT_TRUE(o.finished) << tt::join(o.lines);
        lines kept, elsewhere;
        for (const std::string& l : o.lines)
          (l.rfind("kept: ", 0) == 0 ? kept : elsewhere).push_back(l);
        std::vector<int> seen(captured_lines + 1, 0);
        int last_kept = 0;
        for (const std::string& l : kept) {
          const int k = std::stoi(l.substr(11));
          EXPECT_GT(k, last_kept) << "kept out of order";
          last_kept = k;
          ++seen[k];
        }
        for (const std::string& l : elsewhere) ++seen[std::stoi(l.substr(5))];
        for (int k = 1; k <= captured_lines; ++k) EXPECT_EQ(seen[k], 1) << "line " << k;
        if (o.k == 0) {
          EXPECT_TRUE(elsewhere.empty());
        }
      },
      [] {
        const std::string text = captured->str();
        captured.reset();
        for (const std::string& l : tt::split_lines(text)) tb::note("kept: %s", l.c_str());
      });
}

// ---- Vectors, matrices, messages, input errors and a stop: the engine
// allocates nothing there, so a failing allocation (a stream's buffer, an
// exception's) changes no line.

void returning_handler(const stop_info& s) {
  tb::note("stopped %d %d %d", s.stop_level, s.print_level, s.error_index);
}

void engine_at_large() {
  set_stop_handler(returning_handler);
  const double r[] = {1.5, -2.25, 3.0, 1e-3, 4.125e10};
  const int32_t i[] = {5, -17, 8922, 0};
  const int32_t m[] = {1, 2, 3, 4, 5, 6};
  tably_ty e;
  e.lstop = 4;
  tably(e, "$D4Reals:$V", {.rdat = r});
  tably(e, "Integers:$W", {.idat = i});
  tably(e, "$M", {.imat = matrix_view<int32_t>{m, 2, 3}});
  tably(e, "$E34A message, index $I,$C", {.idat = i});
  tably(e, "continued.");
  tably(e, unchecked("Value $q"));
  tably_ty f;
  tably(f, "$E56Fatal.");
  tably(f, "after the stop");
}

TEST(Faults, VectorsMessagesAndStopsLoseNothingWhenAnAllocationFails) {
  SKIP_WITHOUT_FAULTS();
  lines clean;
  tt::faults::each_allocation_failing(engine_at_large, [&](const outcome& o) {
    SCOPED_TRACE(trace(o));
    ASSERT_TRUE(o.finished) << tt::join(o.lines);
    if (o.k == 0) {
      clean = o.lines;
      EXPECT_TRUE(tt::contains_in_order(
          clean, message(header("Undefined", 3, 4, 5), {"A message, index -17,", "continued."})));
      EXPECT_TRUE(
          tt::contains_in_order(clean, tt::fatal(header("Undefined", 5, 6, 0), {"Fatal."})));
      EXPECT_TRUE(tt::contains_in_order(clean, {"stopped 5 6 0", "after the stop"}));
      return;
    }
    EXPECT_EQ(o.lines, clean);
  });
}

// ---- The C interface: a creation that fails is reported (A1, A2) and the
// program goes on; an open that fails is reported (O2).

dtably_ty ca, cb;
std::string c_path;

void c_interface() {
  set_stop_handler(returning_handler);
  const int v[] = {7, 8};
  const int idx[] = {5, 9};
  allocate_dtably_interface(2, 1);
  get_dtably_defaults(&ca);
  std::strcpy(ca.ename, "cside");
  get_dtably_defaults(&cb);
  dtably(&ca, "v = $I and $I$N", m_idat, 2, v, 0);
  dtably(&ca, "$E34Value $I.", m_idat, 2, idx, 0);
  open_dtably_files(&cb, 1, c_path.c_str());
  dtably(&cb, "to the file$N", 0);
  close_dtably_files(&cb);
  deallocate_dtably_interface();
}

void c_interface_after() {
  for (const std::string& l : tb::file_lines(c_path)) tb::note("file: %s", l.c_str());
  std::remove(c_path.c_str());
}

// The reports of allocate_dtably_interface (A1, index 11; A2, 12) and
// deallocate_dtably_interface (D1, 13; D2, 14).
lines setup_report(int index) {
  static const std::map<int, std::string> bodies = {
      {11,
       "Allocation of array TA(:) for threaded arguments failed.  Possible cause: array already "
       "allocated.  STAT=5014"},
      {12,
       "Allocation of array SE(:) for storing interface copies of dtably_ty failed. Possible "
       "cause: "
       "array already allocated.  STAT=5014"},
      {13,
       "Deallocation of array TA(:) for threaded arguments failed. Possible cause: array was not "
       "allocated.  STAT=1"},
      {14,
       "Deallocation of array SE(:) for storing interface copies of dtably_ty failed. Possible "
       "cause: array was not allocated.  STAT=1"}};
  return message(header(index <= 12 ? "allocate_dtably_interface" : "deallocate_dtably_interface",
                        3, 6, index),
                 {bodies.at(index)});
}

TEST(Faults, TheCInterfaceReportsWhatFailedAndGoesOn) {
  SKIP_WITHOUT_FAULTS();
  c_path = tb::scratch_dir() + "/f.txt";
  const lines done = cat({{"v = 7 and 8"}, message(header("cside", 3, 4, 5), {"Value 9."})});
  // A thread buffer missing: every record call is refused with B1.
  const lines refused = cat({tb::report_B1(), tb::report_B1(), tb::report_B1()});
  const std::map<std::string, lines> want = {
      {"none", cat({done, {"file: to the file"}})},
      {"A1", cat({setup_report(11), tb::report_G1(), tb::report_G1(), refused, setup_report(13)})},
      {"A2", cat({setup_report(12), tb::report_G1(), tb::report_G2(1, 0), tb::report_G1(),
                  tb::report_G2(2, 0), refused, setup_report(14)})},
      {"O2",
       cat({done,
            tt::fatal(header("open_dtably_files", 9, 9, 8),
                      {"In a call to open_dtably_files, the OPEN statement with task=1, stat=" +
                           std::to_string(ENOMEM) + ", failed.",
                       "Possible cause is that the name '" + c_path +
                           "' is a non-existent or invalid file name or subdirectory."}),
            {"stopped 9 9 8", "to the file"}})},
  };
  std::map<std::string, int> seen;
  tt::faults::each_allocation_failing(
      c_interface,
      [&](const outcome& o) {
        SCOPED_TRACE(trace(o));
        ASSERT_TRUE(o.finished) << "the child ended with status " << o.status << tt::join(o.lines);
        std::string kind = "none";
        if (tt::contains_in_order(o.lines, setup_report(11))) kind = "A1";
        if (tt::contains_in_order(o.lines, setup_report(12))) kind = "A2";
        if (tt::contains_in_order(o.lines, {"stopped 9 9 8"})) kind = "O2";
        ++seen[kind];
        EXPECT_EQ(o.lines, want.at(kind)) << kind << "\n" << tt::join(o.lines);
      },
      c_interface_after);
  EXPECT_EQ(seen["A1"], 1);
  EXPECT_EQ(seen["A2"], 1);
  if (tt::faults::c_library_fails()) {
    EXPECT_GE(seen["O2"], 1);
  }
}

// ---- Opens that fail.

int32_t opened = 0, open_status = 0;

TEST(Faults, AnOpenThatFailsGivesItsStatusAndTakesNoUnit) {
  int32_t status = 0;
  EXPECT_EQ(open_unit("/nonexistent-tably-dir/x.txt", status), 0);
  EXPECT_EQ(status, ENOENT);
  EXPECT_EQ(open_unit(nullptr, status), 0);
  EXPECT_NE(status, 0);

  SKIP_WITHOUT_FAULTS();
  c_path = tb::scratch_dir() + "/opened.txt";
  std::map<std::string, int> seen;
  tt::faults::each_allocation_failing(
      [] { opened = open_unit(c_path.c_str(), open_status); },
      [&](const outcome& o) {
        SCOPED_TRACE(trace(o));
        ASSERT_TRUE(o.finished);
        if (o.lines.front() == "opened") {
          ++seen["opened"];
          EXPECT_EQ(o.lines, (lines{"opened", "closed 0", "file: a line"}));
        } else {
          ++seen["refused"];
          EXPECT_EQ(o.lines, (lines{"refused " + std::to_string(ENOMEM), "the next open works"}));
        }
      },
      [] {
        if (opened != 0) {
          tb::note("opened");
          tt::put(opened, "a line");
          tb::note("closed %d", close_unit(opened));
          for (const std::string& l : tb::file_lines(c_path)) tb::note("file: %s", l.c_str());
          std::remove(c_path.c_str());
          return;
        }
        tb::note("refused %d", open_status);
        int32_t again = 0;
        const int32_t u = open_unit(c_path.c_str(), again);
        if (u != 0 && close_unit(u) == 0) tb::note("the next open works");
      });
  EXPECT_GE(seen["opened"], 1);
  if (tt::faults::c_library_fails()) {
    EXPECT_GE(seen["refused"], 1);
  }
}

// ---- Streams whose k-th write fails: the first error is kept, reported by
// unit_error from that line on and by close_unit; the other lines are
// written.

TEST(Faults, AStreamWhoseKthWriteFailsIsReportedByUnitErrorAndClose) {
  constexpr int nlines = 6;
  for (int k = 1; k <= nlines; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " failing");
    tt::faults::failing_stream s(k, EIO);
    ASSERT_EQ(attach_unit(4501, s.stream()), 0);
    tably_ty e;
    e.munit = 4501;
    lines want;
    for (int n = 1; n <= nlines; ++n) {
      tably(e, "line " + std::to_string(n));
      EXPECT_EQ(unit_error(4501), n < k ? 0 : EIO) << "after line " << n;
      if (n != k) want.push_back("line " + std::to_string(n));
    }
    EXPECT_EQ(close_unit(4501), EIO);
    EXPECT_EQ(close_unit(4501), EBADF);
    EXPECT_EQ(s.lines(), want);
  }
}

TEST(Faults, AFlushThatFailsIsReportedAndTheCBindingReportsTheClose) {
  {
    tt::faults::failing_stream s(1, ENOSPC, false);  // fully buffered: the flush writes
    ASSERT_EQ(attach_unit(4502, s.stream()), 0);
    tably_ty e;
    e.munit = 4502;
    tably(e, "kept in the buffer");
    EXPECT_EQ(unit_error(4502), 0);
    EXPECT_EQ(flush_unit(4502), ENOSPC);
    EXPECT_EQ(unit_error(4502), ENOSPC);
    EXPECT_EQ(close_unit(4502), ENOSPC);
  }
  const auto r = tt::run_in_child([] {
    tt::faults::failing_stream s(2, EIO);
    (void)attach_unit(4503, s.stream());
    dtably_ty e = tb::record();
    e.munit = 4503;
    dtably(&e, "one$Ntwo$Nthree", 0);
    tb::note("unit error %d", dtably_unit_error(4503));
    close_dtably_files(&e);
    for (const std::string& l : s.lines()) tb::note("written: %s", l.c_str());
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(
      r.lines,
      cat({{"unit error " + std::to_string(EIO)},
           message(header("close_dtably_files", 3, 6, 10),
                   {"Close of file failed for message unit. Stat=" + std::to_string(EIO) + "."}),
           {"written: one", "written: three"}}));
}

}  // namespace
