// The scratch store of wide tables: each record's held-back sections stay
// its own, stores are not output units, and records left inside unfinished
// tables neither block file units nor other tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "engine/store.hpp"
#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

using tt::rj;

// Label column 4 and five columns of 10 at line length 40: section 1 holds
// N, a, b, c (34 wide), section 2 holds N, d, e (24 wide).
const std::string heading = "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|";

// The row of label n, its values tagged with `tag` ("a1", "xa1", ...).
std::string row(int n, const std::string& tag = "") {
  std::string s = rj(std::to_string(n), 4);
  for (char col : std::string("abcde")) s += rj(tag + col + std::to_string(n), 10);
  return s;
}
// The part of a row (or of the heading, n 0) in section 1 or 2.
std::string part(int n, int section, const std::string& tag = "") {
  std::string s = rj(n ? std::to_string(n) : "N", 4);
  for (char col : std::string(section == 1 ? "abc" : "de"))
    s += rj(n ? tag + col + std::to_string(n) : std::string(1, col), 10);
  return s;
}

// Records at line length 40 whose input errors do not stop the program.
const tt::settings at40{.line_len = 40, .lstop = 4};

// Two records in one thread, their rows interleaved: each table's blocks
// hold its own rows only, in order.
TEST(TableStore, TablesOnTwoRecordsKeepTheirOwnLines) {
  tt::capture cap;
  tably_ty x = tt::record_with(at40), y = tt::record_with(at40);
  cap.add_unit(21);
  x.munit = 21;
  tably(x, heading);
  tably(y, heading);
  EXPECT_NE(x.sunit, y.sunit);
  for (int n = 1; n <= 3; ++n) {
    tably(x, row(n, "x"));
    tably(y, row(n, "y"));
  }
  tably(y, "$B");
  tably(x, row(4, "x"));
  tably(x, "$B");
  EXPECT_EQ(
      cap.unit_lines(21),
      (lines{part(0, 1), part(1, 1, "x"), part(2, 1, "x"), part(3, 1, "x"), part(4, 1, "x"),
             part(0, 2), part(1, 2, "x"), part(2, 2, "x"), part(3, 2, "x"), part(4, 2, "x")}));
  EXPECT_EQ(cap.lines(), (lines{part(0, 1), part(1, 1, "y"), part(2, 1, "y"), part(3, 1, "y"),
                                part(0, 2), part(1, 2, "y"), part(2, 2, "y"), part(3, 2, "y")}));
  EXPECT_EQ(x.sunit, 0);
  EXPECT_EQ(y.sunit, 0);
}

// A record copied in the middle of a wide table: the rows before the copy
// and the original's own rows stay in the original's store; the copy's rows
// go to a store of its own, and its $B prints them (and no stray line),
// whichever of the two ends first.
TEST(TableStore, ACopyMadeInTheMiddleOfATableGetsAStoreOfItsOwn) {
  for (const bool copy_ends_first : {true, false}) {
    SCOPED_TRACE(copy_ends_first ? "the copy ends first" : "the original ends first");
    tt::capture cap;
    cap.add_unit(21);
    cap.add_unit(22);
    tably_ty e = tt::record_with(at40);
    e.munit = 21;
    tably(e, heading);
    tably(e, row(1));
    tably_ty f = e;
    f.munit = 22;
    for (int n = 2; n <= 3; ++n) {
      tably(e, row(n));
      tably(f, row(n, "f"));
    }
    if (copy_ends_first) tably(f, "$B");
    tably(e, "$B");
    if (!copy_ends_first) tably(f, "$B");
    EXPECT_EQ(cap.unit_lines(21), (lines{part(0, 1), part(1, 1), part(2, 1), part(3, 1), part(0, 2),
                                         part(1, 2), part(2, 2), part(3, 2)}));
    EXPECT_EQ(cap.unit_lines(22),
              (lines{part(2, 1, "f"), part(3, 1, "f"), part(2, 2, "f"), part(3, 2, "f")}));
    EXPECT_EQ(e.sunit, 0);
    EXPECT_EQ(f.sunit, 0);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_TRUE(cap.err_lines().empty());
  }
}

// Records abandoned inside wide tables, more of them than there are output
// units (256 besides 0 and 6), leave files and other tables alone.
TEST(TableStore, AbandonedTablesDoNotBlockUnitsOrTables) {
  tt::capture cap;
  std::vector<tably_ty> abandoned(300, tt::record_with(at40));
  for (tably_ty& e : abandoned) {
    tably(e, heading);
    tably(e, row(1));
    ASSERT_NE(e.sunit, 0);
  }

  const std::string path = tt::scratch_dir() + "/store_units.txt";
  int32_t status = -1;
  const int32_t u = open_unit(path.c_str(), status);
  ASSERT_NE(u, 0) << "status " << status;
  EXPECT_EQ(status, 0);

  tably_ty e = tt::record_with(at40);
  e.munit = u;
  tably(e, heading);
  tably(e, row(1));
  tably(e, "$B");
  EXPECT_EQ(e.errcnt, 0);
  EXPECT_EQ(close_unit(u), 0);
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(tt::read_lines(f), (lines{part(0, 1), part(1, 1), part(0, 2), part(1, 2)}));
  std::fclose(f);
  std::remove(path.c_str());
}

// A store is no unit: a caller's unit with the store's number receives
// nothing of the table, and lines sent to that unit with $U in a held-back
// section go to the unit, not into the store.
TEST(TableStore, AUnitWithTheStoresNumberStaysApart) {
  tt::capture cap;
  tably_ty e = tt::record_with(at40);
  tably(e, heading);
  const int32_t s = e.sunit;
  ASSERT_NE(s, 0);
  cap.add_unit(s);
  tably(e, row(1));
  EXPECT_EQ(cap.unit_lines(s), lines{});
  // "   1 ... d1" fills section 1 and starts section 2; $U then takes the
  // rest of the row, "   1        d1        e1", to unit s.
  const std::string r = row(2);
  tably(e, r.substr(0, 44) + "$U" + std::to_string(s) + r.substr(44));
  tably(e, "$B");
  EXPECT_EQ(cap.unit_lines(s), lines{part(2, 2)});
  EXPECT_EQ(cap.lines(),
            (lines{part(0, 1), part(1, 1), part(2, 1), part(0, 2), part(1, 2), rep(' ', 24)}));
}

// When every store is taken by an unfinished table, the next wide table
// reports that it has no store; a table that ends gives its store back.
TEST(TableStore, AllStoresInUseIsReported) {
  auto r = tt::run_in_child([] {
    std::FILE* out = unit_stream(6);
    std::FILE* null = std::fopen("/dev/null", "w");
    (void)attach_unit(6, null);
    std::vector<tably_ty> tables(max_stores + 1, tt::record_with(at40));
    std::size_t n = 0;
    while (n < tables.size()) {
      tably(tables[n], heading);
      if (tables[n].sunit == 0) break;
      ++n;
    }
    (void)attach_unit(6, out);
    std::fprintf(out, "%zu tables open\n", n);
    tably_ty last = tt::record_with(at40);
    tably(last, heading);  // reported: no store to be had
    std::fprintf(out, "errcnt %d\n", static_cast<int>(last.errcnt));
    tably(tables[0], row(1));
    tably(tables[0], "$B");  // the first table ends and gives its store back
    tably(last, heading);
    tably(last, row(7));
    tably(last, "$B");
    std::fprintf(out, "errcnt %d\n", static_cast<int>(last.errcnt));
  });
  EXPECT_TRUE(r.exited);
  ASSERT_GE(r.lines.size(), 3u);
  const std::size_t n = std::stoul(r.lines.front());
  EXPECT_LE(n, static_cast<std::size_t>(max_stores)) << "the pool has a limit";
  EXPECT_GE(n, static_cast<std::size_t>(max_stores) - 400)
      << "stores of this process in use before the test (300 abandoned)";
  // The report: the heading's first section was printed, the second had no
  // store to go to.
  EXPECT_TRUE(tt::contains_in_order(
      r.lines, {part(0, 1), "", "", "Was getting ready to output:", "   N         de|"}))
      << tt::join(r.lines);
  EXPECT_TRUE(tt::contains_in_order(
      r.lines, {"Error on open of needed scratch file.", rep('$', 40), "", "errcnt 1000001"}));
  EXPECT_TRUE(tt::contains_in_order(r.lines, {part(1, 1), part(0, 2), part(1, 2)}));
  EXPECT_TRUE(tt::contains_in_order(
      r.lines, {part(0, 1), part(7, 1), part(0, 2), part(7, 2), "errcnt 1000001"}));
}

}  // namespace
