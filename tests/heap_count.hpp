// Counting heap calls in a test program.
//
// Without a sanitizer the program replaces operator new (and whatever else it
// counts) with versions that count.  A sanitizer owns the allocator: clang
// links its operator new statically, so a second one fails to link, and a
// replacement would take the allocations away from the sanitizer's checks.
// There the count comes from the sanitizer's allocation hooks instead, which
// see every allocation, through malloc and through new alike.  The sanitizer
// is recognised from the compiler, however it was switched on.
//
// A program that counts only its allocations includes this header with
// TABLY_COUNT_ALLOCATIONS defined, in its one source file: tt::allocations
// then counts every operator new (under a sanitizer, every allocation).
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TABLY_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TABLY_SANITIZED_HEAP 1
#endif
#endif
#ifndef TABLY_SANITIZED_HEAP
#define TABLY_SANITIZED_HEAP 0
#endif

#if TABLY_SANITIZED_HEAP
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace tt {

namespace heap_hooks {
inline void (*on_alloc)() = nullptr;
inline void (*on_free)() = nullptr;
inline void malloc_hook(const volatile void*, std::size_t) {
  if (on_alloc) on_alloc();
}
inline void free_hook(const volatile void*) {
  if (on_free) on_free();
}
}  // namespace heap_hooks

// From now on on_alloc is called at every allocation and on_free (when
// given) at every release.  Returns whether the sanitizer took the hooks.
inline bool count_heap_calls(void (*on_alloc)(), void (*on_free)() = nullptr) {
  heap_hooks::on_alloc = on_alloc;
  heap_hooks::on_free = on_free;
  return __sanitizer_install_malloc_and_free_hooks(heap_hooks::malloc_hook, heap_hooks::free_hook) != 0;
}

}  // namespace tt
#endif

#ifdef TABLY_COUNT_ALLOCATIONS
#include <atomic>
#include <cstdlib>
#include <new>

namespace tt {
inline std::atomic<long> allocations{0};
inline void count_allocation() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace tt

#if TABLY_SANITIZED_HEAP
[[maybe_unused]] inline const bool tably_allocation_hooks = tt::count_heap_calls(tt::count_allocation);
#else
// The replacements pair malloc with free on purpose; GCC cannot see that
// through the inlined standard allocators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  tt::count_allocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
#endif
