// Output units: a fixed table from unit numbers to streams.  Unit 6 is
// standard output and unit 0 standard error unless attached elsewhere.
// Lookups read atomics only, so threads may write lines while the table is
// left alone; attaching and opening belong in single-threaded phases.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

constexpr int max_units = 64;
constexpr int32_t free_slot = -2147483647 - 1;

struct unit_slot {
  std::atomic<int32_t> unit{free_slot};
  std::atomic<std::FILE*> fp{nullptr};
  bool owned = false;  // opened here, closed by close_unit
};

unit_slot table[max_units];
std::atomic<int32_t> next_number{100};

unit_slot* find(int32_t unit) {
  for (auto& s : table)
    if (s.unit.load(std::memory_order_acquire) == unit) return &s;
  return nullptr;
}

unit_slot* find_free() { return find(free_slot); }

std::FILE* default_stream(int32_t unit) {
  if (unit == 6) return stdout;
  if (unit == 0) return stderr;
  return nullptr;
}

}  // namespace

void attach_unit(int32_t unit, std::FILE* stream) {
  unit_slot* s = find(unit);
  if (!s) s = find_free();
  if (!s) return;
  s->owned = false;
  s->fp.store(stream, std::memory_order_release);
  s->unit.store(unit, std::memory_order_release);
}

void detach_unit(int32_t unit) {
  if (unit_slot* s = find(unit)) {
    s->unit.store(free_slot, std::memory_order_release);
    s->fp.store(nullptr, std::memory_order_release);
    s->owned = false;
  }
}

std::FILE* unit_stream(int32_t unit) {
  if (unit_slot* s = find(unit)) return s->fp.load(std::memory_order_acquire);
  return default_stream(unit);
}

// A fresh unit number: never 0 or 6, never one in the table.
static int32_t fresh_unit() {
  for (;;) {
    int32_t n = next_number.fetch_add(1);
    if (n == 0 || n == 6 || n == free_slot) continue;
    if (!find(n)) return n;
  }
}

int32_t attach_new_unit(std::FILE* stream) {
  unit_slot* s = find_free();
  if (!s) return 0;
  int32_t n = fresh_unit();
  s->owned = true;
  s->fp.store(stream, std::memory_order_release);
  s->unit.store(n, std::memory_order_release);
  return n;
}

int32_t open_unit(const char* name, int32_t& status) {
  errno = 0;
  std::FILE* f = std::fopen(name, "w");
  if (!f) {
    status = errno ? errno : 1;
    return 0;
  }
  int32_t n = attach_new_unit(f);
  if (n == 0) {
    std::fclose(f);
    status = EMFILE;
    return 0;
  }
  status = 0;
  return n;
}

int32_t close_unit(int32_t unit) {
  unit_slot* s = find(unit);
  if (!s) return default_stream(unit) ? 0 : EBADF;
  std::FILE* f = s->fp.load(std::memory_order_acquire);
  bool owned = s->owned;
  detach_unit(unit);
  if (owned && f && std::fclose(f) != 0) return errno ? errno : EIO;
  return 0;
}

void flush_unit(int32_t unit) {
  if (std::FILE* f = unit_stream(unit)) std::fflush(f);
}

void flush_all_units() {
  for (auto& s : table)
    if (s.unit.load(std::memory_order_acquire) != free_slot)
      if (std::FILE* f = s.fp.load(std::memory_order_acquire)) std::fflush(f);
  std::fflush(stdout);
  std::fflush(stderr);
}

void write_line(int32_t unit, const char* chars, std::size_t n) {
  std::FILE* f = unit_stream(unit);
  if (!f) f = unit_stream(0);  // a unit that names no open stream: standard error
  if (!f) f = stderr;
  flockfile(f);
  if (n) fwrite_unlocked(chars, 1, n, f);
  putc_unlocked('\n', f);
  funlockfile(f);
}

}  // namespace tably_d_m
