// The units table under threads: wide tables on separate records and units
// in sixteen threads, units opened and closed while others print, a unit
// closed while a thread writes to it, and one sink fed by several threads.
// Meant for ThreadSanitizer as well as release builds.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "test_binding.hpp"

using namespace tably_d_m;

namespace {

using tt::put;

using tt::in_threads;

// Row r of table k of thread t: the label, then five cells, each at most
// 10 characters and right-justified in its column.
std::string row_text(int t, int k, int r) {
  auto right = [](const std::string& x, std::size_t w) {
    return std::string(w - x.size(), ' ') + x;
  };
  std::string s = right(std::to_string(r), 4);
  for (char c : {'a', 'b', 'c', 'd', 'e'})
    s +=
        right(c + std::to_string(t) + "." + std::to_string(k % 1000) + "." + std::to_string(r), 10);
  return s;
}

// With line length 40 the heading's columns split after c: section 1 ends
// at 34, section 2 is the label column and d, e (24 wide).  Section 1 comes
// row by row, section 2 as one block at $B.
std::vector<std::string> table_lines(int t, int k) {
  std::vector<std::string> v = {"   N         a         b         c"};
  for (int r = 1; r <= 2; ++r) v.push_back(row_text(t, k, r).substr(0, 34));
  v.push_back("   N         d         e");
  for (int r = 1; r <= 2; ++r) {
    const std::string row = row_text(t, k, r);
    v.push_back(row.substr(0, 4) + row.substr(34));
  }
  return v;
}

TEST(UnitsThreads, WideTablesOnSeparateRecordsInSixteenThreads) {
  constexpr int nthreads = 16;
  constexpr int tables = 2000;
  tt::capture cap;  // nothing may reach units 0 and 6
  std::vector<std::string> path(nthreads);
  std::vector<int32_t> unit(nthreads);
  for (int t = 0; t < nthreads; ++t) {
    path[t] = tb::scratch_dir() + "/tables" + std::to_string(t) + ".txt";
    int32_t status = 0;
    unit[t] = open_unit(path[t].c_str(), status);
    ASSERT_NE(unit[t], 0) << status;
  }
  in_threads(nthreads, [&](int t) {
    tably_ty e;
    e.line_len = 40;
    e.munit = e.eunit = unit[t];
    for (int k = 0; k < tables; ++k) {
      tably(e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|");
      tably(e, row_text(t, k, 1));
      tably(e, row_text(t, k, 2));
      tably(e, "$B");
    }
  });
  for (int t = 0; t < nthreads; ++t) {
    EXPECT_EQ(close_unit(unit[t]), 0);
    std::vector<std::string> want;
    for (int k = 0; k < tables; ++k) {
      const auto v = table_lines(t, k);
      want.insert(want.end(), v.begin(), v.end());
    }
    const auto got = tb::file_lines(path[t]);
    EXPECT_EQ(got.size(), want.size()) << "thread " << t;
    EXPECT_TRUE(got == want) << "thread " << t << ": the file differs from its tables";
  }
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_TRUE(cap.err_lines().empty());
}

// Threads open, write and close their own files over and over, while other
// threads attach and detach units that share home slots with them.
TEST(UnitsThreads, OpeningAndClosingWhileOthersPrint) {
  constexpr int nthreads = 8;
  constexpr int rounds = 300;
  tt::capture cap;
  in_threads(nthreads, [&](int t) {
    const std::string path = tb::scratch_dir() + "/round" + std::to_string(t) + ".txt";
    std::FILE* mine = std::tmpfile();
    for (int k = 0; k < rounds; ++k) {
      if (t % 2 == 0) {
        int32_t status = 0;
        const int32_t u = open_unit(path.c_str(), status);
        ASSERT_NE(u, 0) << status;
        put(u, "round " + std::to_string(k));
        ASSERT_EQ(close_unit(u), 0);
        ASSERT_EQ(tb::file_lines(path), std::vector<std::string>{"round " + std::to_string(k)});
      } else {
        const int32_t u = 100 + 256 * (t + 1) + k % 4;  // the homes of the opened units
        ASSERT_EQ(attach_unit(u, mine), 0);
        put(u, "attached " + std::to_string(k));
        detach_unit(u);
      }
    }
    if (t % 2 != 0) {
      const auto lines = tt::read_lines(mine);
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(rounds));
      for (int k = 0; k < rounds; ++k) EXPECT_EQ(lines[k], "attached " + std::to_string(k));
    }
    std::fclose(mine);
  });
  EXPECT_TRUE(cap.err_lines().empty());
}

// A unit closed while a thread writes to it: each line is in the file or,
// once the unit is gone, on unit 0 -- none lost, none twice, in order.
TEST(UnitsThreads, ALineWrittenDuringACloseIsNeverLost) {
  constexpr int lines = 20000;
  for (int attempt = 0; attempt < 5; ++attempt) {
    tt::capture cap;
    const std::string path = tb::scratch_dir() + "/closing.txt";
    int32_t status = 0;
    const int32_t u = open_unit(path.c_str(), status);
    ASSERT_NE(u, 0);
    std::atomic<int> written{0};
    std::thread writer([&] {
      for (int k = 0; k < lines; ++k) {
        put(u, "line " + std::to_string(k));
        written.store(k + 1);
      }
    });
    while (written.load() < lines / 4) std::this_thread::yield();
    EXPECT_EQ(close_unit(u), 0);
    writer.join();
    auto all = tb::file_lines(path);
    const auto rest = cap.err_lines();
    EXPECT_GE(all.size(), static_cast<std::size_t>(lines / 4));
    all.insert(all.end(), rest.begin(), rest.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(lines));
    for (int k = 0; k < lines; ++k) ASSERT_EQ(all[k], "line " + std::to_string(k));
  }
}

// Lines of one unit reach its sink one at a time, each whole.
struct guarded_sink {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::string> lines;
};

void guarded(void* user, const char* line, std::size_t n) {
  auto* g = static_cast<guarded_sink*>(user);
  if (g->inside.fetch_add(1) != 0) g->overlapped = true;
  g->lines.emplace_back(line, n);
  g->inside.fetch_sub(1);
}

TEST(UnitsThreads, OneSinkFedByEightThreadsGetsOneLineAtATime) {
  constexpr int nthreads = 8;
  constexpr int per_thread = 5000;
  guarded_sink g;
  ASSERT_EQ(attach_unit_sink(7100, guarded, &g), 0);
  in_threads(nthreads, [&](int t) {
    tably_ty e;
    e.munit = 7100;
    const int32_t v[] = {t};
    for (int k = 0; k < per_thread; ++k)
      tably(e, "thread $I line " + std::to_string(k) + "$N", {.idat = v});
  });
  detach_unit(7100);
  EXPECT_FALSE(g.overlapped.load());
  ASSERT_EQ(g.lines.size(), static_cast<std::size_t>(nthreads * per_thread));
  std::vector<int> next(nthreads, 0);
  for (const auto& line : g.lines) {
    int t = -1, k = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &k), 2) << line;
    ASSERT_TRUE(t >= 0 && t < nthreads);
    EXPECT_EQ(k, next[t]++) << line;
    EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(k));
  }
}

}  // namespace
