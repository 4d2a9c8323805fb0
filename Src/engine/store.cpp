// Scratch stores of wide tables: the lines of a table's later sections wait
// here, in memory, until the table ends.  A store is not an output unit: it
// is reached only through the number kept in its record's sunit, so no unit
// number a caller uses can ever name it, and stores never take the places
// that files need.
//
// The stores live in one process-wide pool.  Claiming and releasing a store
// take the pool's lock; writing and reading a store take none, because only
// the call chain of the record that claimed it uses it.  A store knows its
// owner, the record that claimed it, and serves no other: a copy of the
// record (made in the middle of a table, in another thread perhaps) holds the
// same number but is refused, and claims a store of its own when it needs
// one.  A number carries the store's index and a generation that changes
// with every claim, so a stale number (a released store claimed again by
// another record) names no store either.
//
// A released store keeps its buffer for the next table, so tables that
// follow each other allocate nothing once the first has run.  A record
// abandoned inside a wide table keeps its store until the process ends.
// The pool itself takes no heap memory: a store's buffer is the only
// allocation, and a line the buffer cannot take is refused (the caller
// prints it at once).
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "engine/engine.hpp"
#include "engine/store.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t index_bits = 16;
constexpr int32_t index_mask = (1 << index_bits) - 1;
constexpr int32_t max_generation = (1 << (31 - index_bits)) - 1;
static_assert(max_stores <= index_mask);

constexpr std::size_t first_capacity = 4096;       // enough for tables of a few hundred rows
constexpr std::size_t kept_capacity = 1 << 16;     // a larger buffer is freed on release
constexpr std::size_t header_len = 1 + sizeof(uint32_t);  // section, length

struct scratch_store {
  std::vector<char> bytes;        // records: section, length, characters
  std::atomic<int32_t> number{0}; // while claimed; 0 while free
  std::atomic<const tably_ty*> owner{nullptr};  // set before number is published
  int32_t generation = 0;         // under the pool's lock
  int32_t next_free = -1;         // under the pool's lock
};

struct store_pool {
  std::mutex lock;
  scratch_store stores[max_stores];
  int32_t made = 0;        // stores handed out at least once
  int32_t free_head = -1;  // released stores, most recent first
};

// Never destroyed (a thread may still print while the program exits), and
// made in static storage, so that no table fails for want of it.
store_pool& pool() {
  alignas(store_pool) static unsigned char storage[sizeof(store_pool)];
  static store_pool* p = new (storage) store_pool;
  return *p;
}

// The owner's store of that number.  The owner is read after the number: a
// number that still matches shows the owner of that claim (or of a later
// one, which is another record).
scratch_store* find(int32_t number, const tably_ty* owner) {
  if (number <= 0 || !owner) return nullptr;
  const int32_t index = (number & index_mask) - 1;
  if (index < 0 || index >= max_stores) return nullptr;
  scratch_store& s = pool().stores[index];
  if (s.number.load(std::memory_order_acquire) != number) return nullptr;
  return s.owner.load(std::memory_order_relaxed) == owner ? &s : nullptr;
}

}  // namespace

int32_t claim_store(const tably_ty* owner) {
  if (!owner) return 0;
  store_pool& p = pool();
  scratch_store* s = nullptr;
  int32_t number = 0;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    int32_t index;
    if (p.free_head >= 0) {
      index = p.free_head;
      p.free_head = p.stores[index].next_free;
    } else if (p.made < max_stores) {
      index = p.made++;
    } else {
      return 0;
    }
    s = &p.stores[index];
    s->generation = s->generation % max_generation + 1;
    number = (s->generation << index_bits) | (index + 1);
    s->owner.store(owner, std::memory_order_relaxed);
    s->number.store(number, std::memory_order_release);
  }
  s->bytes.clear();
  return number;
}

bool owns_store(int32_t number, const tably_ty* owner) { return find(number, owner) != nullptr; }

void release_store(int32_t number, const tably_ty* owner) {
  scratch_store* s = find(number, owner);
  if (!s) return;
  if (s->bytes.capacity() > kept_capacity) std::vector<char>().swap(s->bytes);
  s->bytes.clear();
  store_pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  const int32_t index = (number & index_mask) - 1;
  s->number.store(0, std::memory_order_release);
  s->owner.store(nullptr, std::memory_order_relaxed);
  s->next_free = p.free_head;
  p.free_head = index;
}

namespace {

bool put_record(int32_t number, const tably_ty* owner, int32_t sec, const char* chars,
                std::size_t n) {
  scratch_store* s = find(number, owner);
  if (!s || n > UINT32_MAX) return false;
  std::vector<char>& b = s->bytes;
  try {
    if (b.capacity() == 0) b.reserve(first_capacity);
    const std::size_t at = b.size();
    b.resize(at + header_len + n);
    b[at] = static_cast<char>(sec);
    const auto len = static_cast<uint32_t>(n);
    std::memcpy(b.data() + at + 1, &len, sizeof len);
    if (n) std::memcpy(b.data() + at + header_len, chars, n);
  } catch (...) {  // memory ran out: the buffer is as it was
    return false;
  }
  return true;
}

}  // namespace

bool store_line(int32_t number, const tably_ty* owner, int32_t sec, const char* chars,
                std::size_t n) {
  return sec > 0 && put_record(number, owner, sec, chars, n);
}

bool store_group(int32_t number, const tably_ty* owner) {
  return put_record(number, owner, 0, nullptr, 0);
}

store_reader read_store(int32_t number, const tably_ty* owner) {
  const scratch_store* s = find(number, owner);
  if (!s) return {};
  return store_reader{std::string_view(s->bytes.data(), s->bytes.size())};
}

bool store_reader::next(store_record& r) {
  if (bytes.size() - pos < header_len) return false;
  uint32_t len;
  std::memcpy(&len, bytes.data() + pos + 1, sizeof len);
  r.sec = static_cast<unsigned char>(bytes[pos]);
  r.text = bytes.substr(pos + header_len, len);
  pos += header_len + len;
  return true;
}

}  // namespace tably_d_m
