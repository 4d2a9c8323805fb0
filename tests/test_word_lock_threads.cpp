// The word lock that the units and the C binding take: a lock taken while
// the process has one thread and given back once a second thread waits for
// it, a waiter woken when the lock is given back, and eight threads taking
// turns on it.  The first test must run before the program starts any other
// thread.  Meant for ThreadSanitizer as well as release builds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/units.hpp"
#include "support.hpp"

using tably_d_m::word_lock;

namespace {

// The holder writes a text and gives the lock back after a while; a thread
// that waits for the lock reads the text once it has the lock.  (A lost
// wake-up hangs here.)
std::string text_seen_by_waiter(word_lock& lock) {
  std::string text = "before";
  std::string seen;
  std::thread waiter([&] {
    lock.lock();
    seen = text;
    lock.unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // as a rule the waiter sleeps by now
  text = "written by the holder";
  lock.unlock();
  waiter.join();
  return seen;
}

// In a process of one thread the lock is taken with plain loads and stores;
// the second thread starts while it is held, and giving it back must wake
// that thread.
TEST(WordLock, TakenWithOneThreadAndGivenBackToASecond) {
  word_lock lock;
  lock.lock();
  EXPECT_FALSE(lock.try_lock());
  EXPECT_EQ(text_seen_by_waiter(lock), "written by the holder");
  ASSERT_TRUE(lock.try_lock());
  lock.unlock();
}

TEST(WordLock, AWaiterWakesWhenTheLockIsGivenBack) {
  word_lock lock;
  lock.lock();
  EXPECT_EQ(text_seen_by_waiter(lock), "written by the holder");
  lock.lock();  // free again, and taken as usual
  lock.unlock();
}

// Eight threads add to a plain counter under one word lock, half of the
// time taking it by try_lock, each checking that nobody else is inside: an
// overlap or a lost update shows here, and ThreadSanitizer sees any access
// the lock does not order.
TEST(WordLock, EightThreadsTakeTurns) {
  constexpr int nthreads = 8;
  constexpr int rounds = 20000;
  word_lock lock;
  int64_t count = 0;
  int inside = 0;
  std::atomic<int> overlaps{0};
  tt::in_threads(nthreads, [&](int) {
    for (int k = 0; k < rounds; ++k) {
      if (k % 2 == 0) {
        lock.lock();
      } else {
        while (!lock.try_lock()) std::this_thread::yield();
      }
      if (inside++ != 0) overlaps.fetch_add(1);
      count += 1;
      --inside;
      lock.unlock();
    }
  });
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(count, int64_t{nthreads} * rounds);
}

}  // namespace
