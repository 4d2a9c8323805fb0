// Eight threads print through the binding at the same time, each with its
// own record, thread number and file.  Every file must hold exactly its
// thread's lines, in order.  Run it under ThreadSanitizer as well
// (-DTABLY_SANITIZE=thread).
#include <gtest/gtest.h>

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
    allocate_dtably_interface(2 * nthreads, nthreads);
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

}  // namespace
