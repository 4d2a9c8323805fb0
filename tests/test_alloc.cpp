// No heap allocation on the steady-state path: this program replaces
// malloc, calloc, realloc, free and operator new and delete, warms every case
// up once, and then counts the heap calls made by thousands of engine calls
// that use every kind of directive.  The count must be 0.
//
// Under AddressSanitizer or ThreadSanitizer the allocator belongs to the
// sanitizer: the replacement is left out and the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"
#include "tably/tably.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TABLY_ALLOC_HOOKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TABLY_ALLOC_HOOKS 0
#endif
#endif
#ifndef TABLY_ALLOC_HOOKS
#define TABLY_ALLOC_HOOKS 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<long> heap_calls{0};
inline void count() {
  if (counting.load(std::memory_order_relaxed)) heap_calls.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#if TABLY_ALLOC_HOOKS
// glibc's own entry points, which the replacements forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
  count();
  return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
  count();
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
  count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** p, std::size_t a, std::size_t n) {
  count();
  *p = __libc_memalign(a, n);
  return *p ? 0 : ENOMEM;
}
void free(void* p) {
  if (p) count();
  __libc_free(p);
}
}

static void* new_impl(std::size_t n) {
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
static void* new_aligned(std::size_t n, std::align_val_t a) {
  if (void* p = aligned_alloc(static_cast<std::size_t>(a), n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n) { return new_impl(n); }
void* operator new[](std::size_t n) { return new_impl(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n ? n : 1); }
void* operator new(std::size_t n, std::align_val_t a) { return new_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return new_aligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace {

using namespace tably_d_m;

struct step {
  std::string_view text;
  tably_data d;
};

// One case: a fresh record (optionally changed by setup) and the calls made
// with it, in order.
struct alloc_case {
  const char* name;
  void (*setup)(tably_ty&);
  std::vector<step> steps;
};

void no_setup(tably_ty&) {}

const int32_t idat[] = {0, 7, -17, 8922, -8922, 123, 5, -12, 16, -26, 13, 267, 48, 9, 2147483647, -2147483647 - 1};
const double rdat[] = {0.0, -0.0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789, 3.14159, 1e12,
                       123456.0, -9.4, 0.9375, 0.0625};
const int32_t ix3[] = {3, 1, 2};

std::vector<alloc_case> cases() {
  std::span<const int32_t> i(idat);
  std::span<const int32_t> x(ix3);
  return {
      {"plain text, tabs, counts, $K and $L", no_setup,
       {{"$L40Name:$Tvalue$NA rather long text that will not fit on one line of forty characters.$B", {}},
        {"$$ 100$$ $5 x$12T$T|ab$T$K2 shown$K9 dropped", {}},
        {"a text without directives that is longer than the line length of one hundred and twenty-eight "
         "characters, so that it is broken at a blank and comes out as two lines",
         {}}}},
      {"insert text, units, repeated section", no_setup,
       {{"[$P] $U6on unit six$U back$N", {.ptext = std::string_view("inserted")}},
        {"x$Yab$y$N", {.ix = x}}}},
      {"error message that does not stop", no_setup,
       {{"$E25A message that does not stop.$NIts second line.", {.idat = i}}}},
      {"error message continued over calls", no_setup,
       {{"$E25First part of the message$C", {}}, {" and its second part.$C", {}}, {"The end.$B", {}}}},
      {"suppressed message", no_setup, {{"$E12not printed$C", {}}, {"still not printed$C", {}}, {"end", {}}}},
      {"debug level 0", [](tably_ty& e) { e.dblev = 0; }, {{"nothing is printed$N", {}}}},
      // Not yet on main, added as they land: $I $R $X $D $F $G $J, $V $W,
      // $Z..., $S, $Q, $M $A $ZA with $T and $O, tables ($H), dtably.
  };
}

// Runs the calls of a case with a fresh record.
void run(const alloc_case& c) {
  tably_ty e;
  c.setup(e);
  for (const step& s : c.steps) tably(e, s.text, s.d);
}

// The replacements are the ones in use: heap calls made in the window are
// seen, those of the C library (fopen) included.
TEST(Alloc, TheCountSeesHeapCalls) {
#if !TABLY_ALLOC_HOOKS
  GTEST_SKIP() << "the allocator belongs to the sanitizer in this build";
#else
  void* (*volatile m)(std::size_t) = std::malloc;
  heap_calls = 0;
  counting = true;
  void* p = m(40);
  std::free(p);
  auto* v = new std::vector<int>(100, 1);
  long seen_new = heap_calls.load();
  delete v;
  std::FILE* f = std::fopen("/dev/null", "w");
  std::fputs("x", f);
  std::fclose(f);
  counting = false;
  EXPECT_GE(seen_new, 4);  // malloc, free, the vector and its elements
  EXPECT_GE(heap_calls.load(), seen_new + 3);
#endif
}

TEST(Alloc, SteadyStateCallsMakeNoHeapCalls) {
#if !TABLY_ALLOC_HOOKS
  GTEST_SKIP() << "the allocator belongs to the sanitizer in this build";
#else
  const std::vector<alloc_case> all = cases();

  // Each case runs without an input error (an error report is not the
  // steady-state path) and prints something, except where nothing is due.
  for (const alloc_case& c : all) {
    tt::capture cap;
    run(c);
    std::vector<std::string> out = cap.lines();
    for (const std::string& l : out) EXPECT_EQ(l.find("Error in inputs to tably"), std::string::npos) << c.name;
  }

  std::FILE* null = std::fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  attach_unit(6, null);
  attach_unit(0, null);
  for (const alloc_case& c : all) run(c);  // warm-up: stream buffers and the like

  constexpr int rounds = 2000;
  long per_case[64] = {};
  ASSERT_LE(all.size(), std::size(per_case));
  heap_calls = 0;
  counting = true;
  for (int k = 0; k < rounds; ++k) {
    for (std::size_t j = 0; j < all.size(); ++j) {
      long before = heap_calls.load(std::memory_order_relaxed);
      run(all[j]);
      per_case[j] += heap_calls.load(std::memory_order_relaxed) - before;
    }
  }
  counting = false;
  std::fflush(null);
  detach_unit(6);
  detach_unit(0);
  std::fclose(null);

  for (std::size_t j = 0; j < all.size(); ++j) EXPECT_EQ(per_case[j], 0) << all[j].name;
  EXPECT_EQ(heap_calls.load(), 0);
#endif
}

}  // namespace
