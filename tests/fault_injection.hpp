// Fault injection for the tests: the allocations of a workload made to fail
// one at a time, and streams whose k-th write fails.
//
// each_allocation_failing runs a workload in a child process once as it is,
// counting the allocations it makes (n), and then n more times, each with
// one of them failing: the k-th, for k = 1 to n in turn.  A failing malloc
// (calloc, realloc, the aligned ones) returns null with ENOMEM; operator new
// throws std::bad_alloc.  How each child ended and the lines it wrote to
// units 6 and 0 (one pipe, in the order written) go to the test's check.
// The child is forked from the test program, so a workload starts from the
// program's state at that point (a program that never printed a wide table
// has stores that never allocated).
//
// Without a sanitizer every allocation of the child can fail, the C
// library's included (fopen, a stream's first buffer).  Under
// AddressSanitizer, which owns malloc, only operator new can; under
// ThreadSanitizer nothing can, available() is false and the tests skip.
//
// failing_stream is a stream whose k-th write fails with a given error.
//
// The header includes heap_count.hpp, so it goes into one source file of a
// program only.
#pragma once

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#define TABLY_HEAP_FAILABLE_NEW 1
#include "heap_count.hpp"
#include "support.hpp"

namespace tt::faults {

// Whether allocations can be made to fail in this build.
inline bool available() { return !TABLY_SANITIZED_HEAP || TABLY_HEAP_NEW_FAILS; }
// Whether the C library's own allocations (fopen, stream buffers) can fail.
inline bool c_library_fails() { return !TABLY_SANITIZED_HEAP; }

// One run of a workload.
struct outcome {
  long k = 0;             // the allocation made to fail (0: none)
  bool finished = false;  // the workload returned and the child exited normally
  bool exited = false;    // how the child ended
  int status = -1;
  long allocations = -1;           // allocations the workload made (-1: it did not return)
  std::vector<std::string> lines;  // units 6 and 0, in the order written
};

namespace detail {
inline const std::string marker = "#tt::faults allocations ";
}

// Runs the workload in a child with its k-th allocation failing (k 0:
// none), then `after` (with nothing failing), which may write what it finds
// as lines of unit 6.  The workload must allocate nothing of its own (make
// its texts beforehand).  A child that an exception leaves exits with 78.
inline outcome run_failing(long k, const std::function<void()>& workload,
                           const std::function<void()>& after = {}) {
  const child_result r = run_in_child([&] {
    const long before = heap::failable.load();
    heap::fail_countdown.store(k);
    try {
      workload();
    } catch (...) {  // the child must not go on with the test program
      heap::fail_countdown.store(0);
      const std::string m = "#tt::faults an exception left the workload";
      tably_d_m::write_line(6, m.data(), m.size());
      (void)tably_d_m::flush_all_units();
      _exit(78);
    }
    heap::fail_countdown.store(0);
    const long n = heap::failable.load() - before;
    if (after) after();
    const std::string m = detail::marker + std::to_string(n);
    tably_d_m::write_line(6, m.data(), m.size());
  });
  outcome o;
  o.k = k;
  o.exited = r.exited;
  o.status = r.status;
  o.lines = r.lines;
  if (!o.lines.empty() && o.lines.back().rfind(detail::marker, 0) == 0) {
    o.allocations = std::stol(o.lines.back().substr(detail::marker.size()));
    o.lines.pop_back();
    o.finished = r.exited && r.status == 77;
  }
  return o;
}

// Runs the workload once with nothing failing, then once for each
// allocation that run made, with that one failing; `check` sees every
// outcome (the first with k 0).  Returns the number of allocations.
inline long each_allocation_failing(const std::function<void()>& workload,
                                    const std::function<void(const outcome&)>& check,
                                    const std::function<void()>& after = {}) {
  const outcome clean = run_failing(0, workload, after);
  check(clean);
  for (long k = 1; k <= clean.allocations; ++k) check(run_failing(k, workload, after));
  return clean.allocations;
}

// A stream whose fail_at-th write (1-based; 0: none) fails with `error`.
// Line-buffered, each line of up to 1000 characters is one write; fully
// buffered, the writes come with the flushes.  The text of the writes that
// succeeded is kept.  Let it go only once no unit names it.
class failing_stream {
 public:
  failing_stream(int fail_at, int error, bool line_buffered = true)
      : fail_at_(fail_at), error_(error) {
    cookie_io_functions_t io{};
    io.write = &failing_stream::write;
    f_ = fopencookie(this, "w", io);
    if (f_) setvbuf(f_, buf_, line_buffered ? _IOLBF : _IOFBF, sizeof buf_);
  }
  ~failing_stream() {
    if (f_) std::fclose(f_);
  }
  failing_stream(const failing_stream&) = delete;
  failing_stream& operator=(const failing_stream&) = delete;

  std::FILE* stream() const { return f_; }
  int writes() const { return writes_; }
  std::vector<std::string> lines() const { return split_lines(written_); }

 private:
  static ssize_t write(void* self, const char* chars, size_t n) {
    auto* s = static_cast<failing_stream*>(self);
    if (++s->writes_ == s->fail_at_) {
      errno = s->error_;
      return -1;
    }
    s->written_.append(chars, n);
    return static_cast<ssize_t>(n);
  }
  std::FILE* f_ = nullptr;
  int fail_at_, error_;
  int writes_ = 0;
  std::string written_;
  char buf_[1024];
};

}  // namespace tt::faults
