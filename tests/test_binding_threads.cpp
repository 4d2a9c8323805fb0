// Threads print through the binding at the same time: each with its own
// record, thread number and file (every file holds exactly its thread's
// lines), threads sharing a thread number, threads sharing one unit (the
// lines of each call stay together), records sharing a slot, and stops,
// reports and the file operations while others print.  Calls that share
// nothing run at the same time; what they share they take turns on.  Run it
// under ThreadSanitizer as well (-DTABLY_SANITIZE=thread).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "test_binding.hpp"

namespace {

constexpr int nthreads = 8;
constexpr int calls = 3000;

// The line of call k of thread t: the text carries the numbers, the insert
// text names the thread and ix counts the repetitions of "*".
std::string expected_line(int t, int k) {
  return "thread " + std::to_string(t) + " line " + std::to_string(k) + " [T" + std::to_string(t) +
         "] " + std::string(static_cast<std::size_t>(1 + k % 4), '*');
}

void work(dtably_ty* e, int t) {
  char name[8];
  std::snprintf(name, sizeof name, "T%d", t);
  char text[64];
  for (int k = 0; k < calls; ++k) {
    const int reps[1] = {1 + k % 4};
    std::snprintf(text, sizeof text, "thread %d line %d [$P] $Y*$y", t, k);
    dtably(e, text, m_ix, 1, reps, m_ptext, name, 0);
  }
}

// Runs the eight threads; thread t uses the thread buffer thread_buffer(t).
void run_threads(int (*thread_buffer)(int), const std::string& tag) {
  std::vector<dtably_ty> e(nthreads);
  std::vector<std::string> path(nthreads);
  for (int t = 0; t < nthreads; ++t) {
    get_dtably_defaults(&e[t]);
    e[t].cthread = thread_buffer(t);
    path[t] = tb::scratch_dir() + "/" + tag + std::to_string(t) + ".txt";
    open_dtably_files(&e[t], 1, path[t].c_str());
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < nthreads; ++t) pool.emplace_back(work, &e[t], t);
  for (auto& th : pool) th.join();
  for (int t = 0; t < nthreads; ++t) {
    close_dtably_files(&e[t]);
    EXPECT_EQ(e[t].errcnt, 0);
    std::vector<std::string> want;
    for (int k = 0; k < calls; ++k) want.push_back(expected_line(t, k));
    const auto got = tb::file_lines(path[t]);
    EXPECT_EQ(got.size(), want.size()) << "thread " << t;
    EXPECT_TRUE(got == want) << "thread " << t << ": the file differs from its thread's lines";
  }
}

void allocate_once() {
  static const bool ready = [] {
    allocate_dtably_interface(2048, nthreads);
    return true;
  }();
  (void)ready;
}

TEST(BindingThreads, EveryFileHoldsExactlyItsThreadsLines) {
  allocate_once();
  run_threads([](int t) { return t; }, "own");
}

// The bridge's lock keeps threads that pass the same thread number apart.
TEST(BindingThreads, ThreadsSharingOneThreadBufferDoNotDisturbEachOther) {
  allocate_once();
  run_threads([](int) { return 0; }, "shared");
}

// Eight threads print to one unit (one file), each call three lines: the
// three lines of a call are never separated by another call's, and each
// thread's calls come in order.
TEST(BindingThreads, CallsThatShareAUnitKeepTheirLinesTogether) {
  allocate_once();
  constexpr int per_thread = 1500;
  const std::string path = tb::scratch_dir() + "/one_unit.txt";
  dtably_ty first;
  get_dtably_defaults(&first);
  open_dtably_files(&first, 3, path.c_str());
  std::vector<dtably_ty> e(nthreads);
  for (int t = 0; t < nthreads; ++t) {
    get_dtably_defaults(&e[t]);
    e[t].cthread = t;
    e[t].munit = e[t].eunit = first.munit;
  }
  tt::in_threads(nthreads, [&](int t) {
    char text[96];
    for (int k = 0; k < per_thread; ++k) {
      std::snprintf(text, sizeof text,
                    "thread %d call %d: one$Nthread %d call %d: two$Nthread %d call %d: three", t,
                    k, t, k, t, k);
      dtably(&e[t], text, 0);
    }
  });
  close_dtably_files(&first);
  const auto got = tb::file_lines(path);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(3 * nthreads * per_thread));
  std::vector<int> next(nthreads, 0);
  for (std::size_t j = 0; j < got.size(); j += 3) {
    int t = -1, k = -1;
    ASSERT_EQ(std::sscanf(got[j].c_str(), "thread %d call %d", &t, &k), 2) << got[j];
    ASSERT_TRUE(t >= 0 && t < nthreads);
    const std::string call = "thread " + std::to_string(t) + " call " + std::to_string(k) + ": ";
    ASSERT_EQ(got[j], call + "one");
    ASSERT_EQ(got[j + 1], call + "two") << "another call's line inside a call";
    ASSERT_EQ(got[j + 2], call + "three") << "another call's line inside a call";
    ASSERT_EQ(k, next[t]++) << "thread " << t << " out of order";
  }
}

// Two threads print with two records bound to one slot (a structure copy):
// they take turns on the slot.  Every call is a message of stop level 0,
// counted in the slot and copied back into the calling record, so each
// record ends with the count of its own calls (a call that ran into the
// other's would count the other's), and the lines of each call stay
// together.
TEST(BindingThreads, RecordsSharingASlotTakeTurns) {
  allocate_once();
  constexpr int per_thread = 3000;
  const std::string path = tb::scratch_dir() + "/shared_slot.txt";
  dtably_ty a;
  get_dtably_defaults(&a);
  open_dtably_files(&a, 3, path.c_str());
  dtably_ty b = a;  // the same slot
  b.cthread = 1;
  dtably_ty* rec[2] = {&a, &b};
  tt::in_threads(2, [&](int t) {
    char text[64];
    for (int k = 0; k < per_thread; ++k) {
      std::snprintf(text, sizeof text, "$E04record %d call %d", t, k);
      dtably(rec[t], text, 0);
    }
  });
  close_dtably_files(&a);
  EXPECT_EQ(a.errcnt, per_thread);
  EXPECT_EQ(b.errcnt, per_thread);
  const auto got = tb::file_lines(path);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(2 * 2 * per_thread));
  std::vector<int> next(2, 0);
  for (std::size_t j = 0; j < got.size(); j += 2) {
    int t = -1, k = -1;
    ASSERT_EQ(std::sscanf(got[j].c_str(), "record %d call %d", &t, &k), 2) << got[j];
    ASSERT_TRUE(t == 0 || t == 1);
    ASSERT_EQ(got[j + 1], "") << "the message's closing empty line";
    ASSERT_EQ(k, next[t]++);
  }
}

// While six threads print to their own files, one thread makes stopping
// messages and reports of the binding (a handler that returns) and another
// opens and closes files and initialises records: the files hold exactly
// their threads' lines, every stop reaches the handler, nothing waits for
// ever.
std::atomic<int> stops_seen{0};
void count_stop(const tably_d_m::stop_info&) { stops_seen.fetch_add(1); }

TEST(BindingThreads, StopsReportsAndFileOperationsWhileOthersPrint) {
  allocate_once();
  constexpr int printers = 6, rounds = 400;
  stops_seen = 0;
  const tably_d_m::stop_handler before = tably_d_m::set_stop_handler(count_stop);
  std::vector<dtably_ty> e(printers);
  std::vector<std::string> path(printers);
  for (int t = 0; t < printers; ++t) {
    get_dtably_defaults(&e[t]);
    e[t].cthread = t;
    path[t] = tb::scratch_dir() + "/busy" + std::to_string(t) + ".txt";
    open_dtably_files(&e[t], 1, path[t].c_str());
  }
  dtably_ty stopper, opener;
  get_dtably_defaults(&stopper);
  stopper.cthread = 6;
  const std::string other = tb::scratch_dir() + "/opened_and_closed.txt";
  const std::string long_text(4097, 'x');
  {
    tt::capture cap;  // the stopper's messages and reports
    tt::in_threads(printers + 2, [&](int t) {
      for (int k = 0; k < rounds; ++k) {
        if (t < printers) {
          dtably(&e[t], expected_line(t, k).c_str(), 0);
        } else if (t == printers) {
          dtably(&stopper, "$E56A fatal message.", 0);
          dtably(&stopper, "x", 2021, 0);          // report U
          dtably(&stopper, long_text.c_str(), 0);  // report B3
        } else {
          get_dtably_defaults(&opener);  // a fresh slot: its first call takes the new unit
          opener.cthread = 7;
          open_dtably_files(&opener, 1, other.c_str());
          dtably(&opener, "to the other file", 0);
          close_dtably_files(&opener);
        }
      }
    });
  }
  tably_d_m::set_stop_handler(before);
  EXPECT_EQ(stops_seen.load(), 3 * rounds);
  for (int t = 0; t < printers; ++t) {
    close_dtably_files(&e[t]);
    std::vector<std::string> want;
    for (int k = 0; k < rounds; ++k) want.push_back(expected_line(t, k));
    EXPECT_TRUE(tb::file_lines(path[t]) == want) << "thread " << t;
  }
  EXPECT_EQ(tb::file_lines(other), std::vector<std::string>{"to the other file"});
}

}  // namespace
