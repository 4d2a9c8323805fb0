// Internal services of the units table (units.cpp) for the C binding.  Not
// installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "tably/tably.hpp"

namespace tably_d_m {

#if defined(__SANITIZE_THREAD__)
#define TABLY_TSAN_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TABLY_TSAN_LOCKS 1
#endif
#endif
#ifdef TABLY_TSAN_LOCKS
#include <sanitizer/tsan_interface.h>
#endif
#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define TABLY_SINGLE_THREADED_FLAG 1
#endif

// A lock of one word: taking it when it is free costs one atomic
// read-modify-write, and so does giving it back when nobody waits (in a
// process of one thread, a load and a store).  A thread that finds it held
// sleeps on the word (std::atomic wait and notify) until it is given back.
// Neither fair nor recursive, as std::mutex.  The word says free (0), held
// (1), or held with a thread that may be sleeping (2): only then does
// unlock wake one.  Constant-initialised and trivially destroyed, so a
// static one may be taken at any time, the end of the program included.
// Under ThreadSanitizer it is announced as a mutex, so that lock-order
// inversions and the locks held in a report are seen as with std::mutex.
class word_lock {
 public:
  constexpr word_lock() noexcept = default;
  word_lock(const word_lock&) = delete;
  word_lock& operator=(const word_lock&) = delete;

  void lock() noexcept {
    announce_lock(0);
    uint32_t free = 0;
    if (one_thread() && w_.load(std::memory_order_relaxed) == 0) {
      w_.store(1, std::memory_order_relaxed);
    } else if (!w_.compare_exchange_strong(free, 1, std::memory_order_acquire,
                                           std::memory_order_relaxed)) [[unlikely]] {
      wait_for();
    }
    locked(0);
  }
  [[nodiscard]] bool try_lock() noexcept {
    announce_lock(try_flag);
    uint32_t free = 0;
    const bool got =
        w_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed);
    locked(got ? try_flag : try_flag | failed_flag);
    return got;
  }
  void unlock() noexcept {
    announce_unlock();
    if (one_thread())
      w_.store(0, std::memory_order_relaxed);
    else if (w_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
      wake_one();
    unlocked();
  }

 private:
  void wait_for() noexcept;  // out of line: the held case
  void wake_one() noexcept;

  // True while the process has a single thread, as the C library tells
  // (it turns false before the second thread starts): nobody else can see
  // the word then, nobody waits, and plain loads and stores take and give
  // back the lock, as the C library does for its own locks.  Never under
  // ThreadSanitizer, which follows the atomic operations.
  static bool one_thread() noexcept {
#if defined(TABLY_SINGLE_THREADED_FLAG) && !defined(TABLY_TSAN_LOCKS)
    return ::__libc_single_threaded != 0;
#else
    return false;
#endif
  }

#ifdef TABLY_TSAN_LOCKS
  static constexpr unsigned try_flag = __tsan_mutex_try_lock,
                            failed_flag = __tsan_mutex_try_lock_failed;
  void announce_lock(unsigned flags) noexcept { __tsan_mutex_pre_lock(this, flags); }
  void locked(unsigned flags) noexcept { __tsan_mutex_post_lock(this, flags, 0); }
  void announce_unlock() noexcept { (void)__tsan_mutex_pre_unlock(this, 0); }
  void unlocked() noexcept { __tsan_mutex_post_unlock(this, 0); }
#else
  static constexpr unsigned try_flag = 0, failed_flag = 0;
  void announce_lock(unsigned) noexcept {}
  void locked(unsigned) noexcept {}
  void announce_unlock() noexcept {}
  void unlocked() noexcept {}
#endif

  std::atomic<uint32_t> w_{0};
};
static_assert(std::is_trivially_destructible_v<word_lock>);

// The lock that a call of the binding holds on a unit for the whole call,
// so that the lines of calls that share the unit are never interleaved: the
// unit's own, or unit 0's for a unit that names no open stream (its lines go
// there).  Never destroyed.  A unit attached or closed while a call runs
// may change which lock its lines follow.
word_lock& unit_turn(int32_t unit);

// True while this thread runs a line sink: tably(), dtably() and the
// binding's set-up and file operations are then refused.
bool sink_running();

}  // namespace tably_d_m
