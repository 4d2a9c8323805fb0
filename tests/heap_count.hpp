// Counting heap calls in a test program.
//
// A program that watches its heap includes this header in its one source
// file.  From then on tt::heap::allocations counts every allocation
// (malloc, calloc, realloc, the aligned ones, every operator new) and
// tt::heap::releases every release of a block (free, every operator
// delete); tt::heap::calls() is the sum.  A test takes the difference of a
// count before and after the code it watches.
//
// Without a sanitizer the program replaces the C library's allocation
// functions (they forward to glibc's own entry points) and operator new and
// delete, which go through them, so the heap calls the C library makes on
// its own (fopen, say) are counted too.  A sanitizer owns the allocator:
// clang links its operator new statically, so a second one fails to link,
// and a replacement would take the allocations away from the sanitizer's
// checks.  There the count comes from the sanitizer's allocation hooks
// instead, which see every allocation and release, through malloc and
// through new alike.  The sanitizer is recognised from the compiler,
// however it was switched on.
//
// Without a sanitizer the replacements can also fail an allocation on
// purpose: fail_countdown set to k makes the k-th allocation from then on
// fail (malloc and its kin return null with ENOMEM, operator new throws
// std::bad_alloc).  fault_injection.hpp drives it.
//
// The replacements cannot be inline (the language forbids it for
// replacement allocation functions): include the header in one source file
// of a program only.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TABLY_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TABLY_SANITIZED_HEAP 1
#endif
#endif
#ifndef TABLY_SANITIZED_HEAP
#define TABLY_SANITIZED_HEAP 0
#endif

namespace tt::heap {

inline std::atomic<long> allocations{0};
inline std::atomic<long> releases{0};
inline long calls() { return allocations.load() + releases.load(); }

inline void count_allocation() { allocations.fetch_add(1, std::memory_order_relaxed); }
inline void count_release() { releases.fetch_add(1, std::memory_order_relaxed); }

// While positive, counts allocations down; the one that brings it to 0
// fails (only where a replacement that asks failing_now is in place).
// `failable` counts the allocations that could have been made to fail.
inline std::atomic<long> fail_countdown{0};
inline std::atomic<long> failable{0};
inline bool failing_now() {
  failable.fetch_add(1, std::memory_order_relaxed);
  return fail_countdown.load(std::memory_order_relaxed) > 0 &&
         fail_countdown.fetch_sub(1, std::memory_order_relaxed) == 1;
}

}  // namespace tt::heap

#if TABLY_SANITIZED_HEAP

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace tt::heap {
inline void malloc_hook(const volatile void*, std::size_t) { count_allocation(); }
inline void free_hook(const volatile void*) { count_release(); }
// Whether the sanitizer took the hooks.
[[maybe_unused]] inline const bool hooked =
    __sanitizer_install_malloc_and_free_hooks(malloc_hook, free_hook) != 0;
}  // namespace tt::heap

#else

#include <cerrno>
#include <cstdlib>
#include <new>

// glibc's own entry points, which the replacements forward to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  tt::heap::count_allocation();
  if (tt::heap::failing_now()) return errno = ENOMEM, nullptr;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t m) {
  tt::heap::count_allocation();
  if (tt::heap::failing_now()) return errno = ENOMEM, nullptr;
  return __libc_calloc(n, m);
}
void* realloc(void* p, std::size_t n) {
  tt::heap::count_allocation();
  if (tt::heap::failing_now()) return errno = ENOMEM, nullptr;
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
  tt::heap::count_allocation();
  if (tt::heap::failing_now()) return errno = ENOMEM, nullptr;
  return __libc_memalign(a, n);
}
int posix_memalign(void** p, std::size_t a, std::size_t n) {
  tt::heap::count_allocation();
  if (tt::heap::failing_now()) return ENOMEM;
  *p = __libc_memalign(a, n);
  return *p ? 0 : ENOMEM;
}
void free(void* p) {
  if (p) tt::heap::count_release();
  __libc_free(p);
}
}

#endif

// operator new and delete go through malloc: without a sanitizer the
// replacement above counts them (and may fail them); under AddressSanitizer
// a program that asks for it (TABLY_HEAP_FAILABLE_NEW defined before the
// include: fault_injection.hpp) has them fail on purpose too, while the
// sanitizer keeps its malloc.  ThreadSanitizer links an operator new of its
// own, so there nothing is replaced.
#if defined(TABLY_HEAP_FAILABLE_NEW) && TABLY_SANITIZED_HEAP
#if defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define TABLY_HEAP_NEW_FAILS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
#define TABLY_HEAP_NEW_FAILS 1
#endif
#endif
#endif
#ifndef TABLY_HEAP_NEW_FAILS
#define TABLY_HEAP_NEW_FAILS 0
#endif

#if !TABLY_SANITIZED_HEAP || TABLY_HEAP_NEW_FAILS

#include <cstdlib>
#include <new>

namespace tt::heap {
// Under a sanitizer the malloc is the sanitizer's: the failure is decided here.
inline bool new_fails() { return TABLY_SANITIZED_HEAP && failing_now(); }
inline void* new_block(std::size_t n) {
  if (void* p = new_fails() ? nullptr : std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
inline void* new_nothrow(std::size_t n) noexcept {
  return new_fails() ? nullptr : std::malloc(n ? n : 1);
}
// aligned_alloc wants a size that is a multiple of the alignment.
inline void* aligned_block(std::size_t n, std::align_val_t a) noexcept {
  const std::size_t al = static_cast<std::size_t>(a);
  return new_fails() ? nullptr : std::aligned_alloc(al, n == 0 ? al : (n + al - 1) / al * al);
}
inline void* new_aligned(std::size_t n, std::align_val_t a) {
  if (void* p = aligned_block(n, a)) return p;
  throw std::bad_alloc();
}
}  // namespace tt::heap

// The replacements pair malloc with free on purpose; GCC cannot see that
// through the inlined standard allocators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) { return tt::heap::new_block(n); }
void* operator new[](std::size_t n) { return tt::heap::new_block(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tt::heap::new_nothrow(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return tt::heap::new_nothrow(n);
}
void* operator new(std::size_t n, std::align_val_t a) { return tt::heap::new_aligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return tt::heap::new_aligned(n, a); }
// The aligned forms that do not throw: the sanitizer's own would not pair
// with the free below.
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return tt::heap::aligned_block(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return tt::heap::aligned_block(n, a);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#endif
