// A record copied in the middle of a wide table, the original and the copy
// then printing rows in two threads at once: each keeps a store of its own,
// so nothing is shared, nothing corrupted, and every file holds exactly its
// record's lines.  Meant for ThreadSanitizer and AddressSanitizer as well as
// release builds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_binding.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rj;

namespace {

// Label column 4 and five columns of 10 at line length 40: section 1 holds
// N, a, b, c (34 wide), section 2 holds N, d, e (24 wide).
const std::string heading = "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|";

std::string row(int n, const std::string& tag) {
  std::string s = rj(std::to_string(n), 4);
  for (char col : std::string("abcde")) s += rj(tag + col + std::to_string(n), 10);
  return s;
}
// The part of a row (n 0: the heading) in section 1 or 2.
std::string part(int n, int section, const std::string& tag) {
  std::string s = rj(n ? std::to_string(n) : "N", 4);
  for (char col : std::string(section == 1 ? "abc" : "de"))
    s += rj(n ? tag + col + std::to_string(n) : std::string(1, col), 10);
  return s;
}

TEST(TableStoreThreads, AnOriginalAndItsCopyPrintRowsInTwoThreads) {
  constexpr int rounds = 40;
  constexpr int rows = 200;  // enough held-back text for the stores to grow
  tt::capture cap;           // nothing may reach units 0 and 6
  const std::string path[2] = {tb::scratch_dir() + "/original.txt",
                               tb::scratch_dir() + "/copy.txt"};
  int32_t unit[2];
  for (int t = 0; t < 2; ++t) {
    int32_t status = 0;
    unit[t] = open_unit(path[t].c_str(), status);
    ASSERT_NE(unit[t], 0) << status;
  }
  lines want[2];
  for (int k = 0; k < rounds; ++k) {
    tably_ty e;
    e.line_len = 40;
    e.munit = e.eunit = unit[0];
    tably(e, heading);
    tably(e, row(1, "o"));
    tably_ty f = e;  // the copy, in the middle of the table
    f.munit = f.eunit = unit[1];
    tably_ty* rec[2] = {&e, &f};
    const std::string tag[2] = {"o", "c"};
    tt::in_threads(2, [&](int t) {
      for (int n = 2; n <= rows; ++n) tably(*rec[t], row(n, tag[t]));
      tably(*rec[t], "$B");
    });
    EXPECT_EQ(e.sunit, 0);
    EXPECT_EQ(f.sunit, 0);
    want[0].push_back(part(0, 1, ""));
    want[0].push_back(part(1, 1, "o"));
    for (int t = 0; t < 2; ++t)
      for (int n = 2; n <= rows; ++n) want[t].push_back(part(n, 1, tag[t]));
    want[0].push_back(part(0, 2, ""));
    want[0].push_back(part(1, 2, "o"));
    for (int t = 0; t < 2; ++t)
      for (int n = 2; n <= rows; ++n) want[t].push_back(part(n, 2, tag[t]));
  }
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(close_unit(unit[t]), 0);
    const lines got = tb::file_lines(path[t]);
    EXPECT_EQ(got.size(), want[t].size()) << path[t];
    EXPECT_TRUE(got == want[t]) << path[t] << ": the file differs from its record's table";
  }
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_TRUE(cap.err_lines().empty());
}

}  // namespace
