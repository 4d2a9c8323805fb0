// Internal services of the units table (units.cpp) for the C binding.  Not
// installed.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "tably/tably.hpp"

namespace tably_d_m {

// A lock of one word: taking it when it is free costs one atomic
// read-modify-write, and so does giving it back when nobody waits.  A thread
// that finds it held sleeps on the word (std::atomic wait and notify) until
// it is given back.  Neither fair nor recursive, as std::mutex.  The word
// says free (0), held (1), or held with a thread that may be sleeping (2):
// only then does unlock wake one.  Constant-initialised and trivially
// destroyed, so a static one may be taken at any time, the end of the
// program included.
class word_lock {
 public:
  constexpr word_lock() noexcept = default;
  word_lock(const word_lock&) = delete;
  word_lock& operator=(const word_lock&) = delete;

  void lock() noexcept {
    uint32_t free = 0;
    if (!w_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed))
        [[unlikely]]
      wait_for();
  }
  [[nodiscard]] bool try_lock() noexcept {
    uint32_t free = 0;
    return w_.compare_exchange_strong(free, 1, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() noexcept {
    if (w_.exchange(0, std::memory_order_release) == 2) [[unlikely]]
      wake_one();
  }

 private:
  void wait_for() noexcept;  // out of line: the held case
  void wake_one() noexcept;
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
