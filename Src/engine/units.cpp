// Output units: a fixed table from unit numbers to streams or line sinks.
//
// Lines reach a unit only through write_line, so sinks, captures and the
// error code of a unit's first failed write need nothing anywhere else.
//
// Units 0 and 6 have slots of their own (standard error and standard output
// until attached elsewhere); every other unit lives in the hashed table: its
// home slot is its number modulo the table size, and it lies at most
// max_probe slots past its home.  Fresh unit numbers are chosen so that they
// sit in their home slot, so their lookup reads one slot.
//
// Concurrency.  Lookups read atomics only.  Claiming and releasing slots
// takes the table's lock; each slot has a lock of its own, held while a line
// is written through it and while its binding changes.  A writer checks,
// under the slot's lock, that the slot still holds its unit: a line written
// while another thread closes the unit is either written before the close
// or goes where an unknown unit's lines go (unit 0), never to a closed stream.
// Every change of a slot's binding holds the table's lock (and the slot's),
// so the table's lock alone is enough to read a binding.  The slots' locks
// and turns are word locks (units.hpp), taken on every line; the table's
// lock, taken only to claim and release slots, is a std::mutex.
//
// A sink runs with its slot's lock held.  From inside a sink nothing waits
// for that lock: queries read the slot directly (this thread holds it), and
// operations that would change the slot do nothing and say so.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "engine/engine.hpp"
#include "engine/units.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t table_size = 256;  // units besides 0 and 6
constexpr uint32_t mask = table_size - 1;
constexpr int32_t free_slot = -2147483647 - 1;
constexpr int32_t first_fresh = 100;  // the first number open_unit hands out

// What a unit writes to: a sink, or a stream (for units 0 and 6 a null
// stream is their standard stream).
struct binding {
  std::FILE* fp = nullptr;
  line_sink sink = nullptr;
  void* user = nullptr;
  bool owned = false;  // opened here: closed by close_unit
};

// Each slot on cache lines of its own (128 bytes: a line and the one the
// processor fetches with it), so that threads writing to units whose slots
// are neighbours (open_unit hands out consecutive numbers) share no line.
struct alignas(128) unit_slot {
  std::atomic<int32_t> unit{free_slot};
  word_lock m;  // guards b and error
  binding b;
  int32_t error = 0;  // errno of the first failed write or flush
  word_lock turn;     // held by a call of the binding for the whole call (unit_turn)
};

unit_slot std_err, std_out;  // units 0 and 6
unit_slot table[table_size];
// Read by every lookup, written only when slots are claimed or released:
// on a line of its own, apart from what open and close write.
alignas(128) std::atomic<int32_t> max_probe{0};
alignas(128) std::mutex table_lock;  // claiming and releasing slots
int32_t next_fresh = first_fresh;    // guarded by table_lock

uint32_t home(int32_t unit) { return static_cast<uint32_t>(unit) & mask; }

bool is_standard(const unit_slot* s) { return s == &std_err || s == &std_out; }

unit_slot* find(int32_t unit) {
  if (unit == 6) return &std_out;
  if (unit == 0) return &std_err;
  if (unit == free_slot) return nullptr;
  const uint32_t h = home(unit);
  const int32_t d = max_probe.load(std::memory_order_acquire);
  for (int32_t i = 0; i <= d; ++i) {
    unit_slot& s = table[(h + static_cast<uint32_t>(i)) & mask];
    if (s.unit.load(std::memory_order_acquire) == unit) return &s;
  }
  return nullptr;
}

// Under the slot's lock: the slot still serves `unit`.
bool holds(const unit_slot& s, int32_t unit) {
  return is_standard(&s) || s.unit.load(std::memory_order_relaxed) == unit;
}

std::FILE* stream_of(const unit_slot& s) {
  if (s.b.sink) return nullptr;
  if (s.b.fp) return s.b.fp;
  if (&s == &std_out) return stdout;
  if (&s == &std_err) return stderr;
  return nullptr;
}

void note_error(unit_slot& s) {
  if (s.error == 0) s.error = errno != 0 ? errno : EIO;
}

// The slots whose sink this thread is running, innermost last.  A sink that
// prints (through tably() to its own unit, say) would otherwise wait for the
// lock its own thread holds.  Initial-exec TLS: one read of %fs per line.
constexpr int max_sink_depth = 4;
struct sinks_running {
  int depth = 0;
  const unit_slot* slot[max_sink_depth] = {};
};
__attribute__((tls_model("initial-exec"))) thread_local sinks_running running;

// True when this thread holds the slot's lock because it runs its sink (or
// sinks are nested too deep to tell).  A thread that holds a slot's lock
// never takes the table's (which is taken before a slot's): the operations
// that change a binding ask in_own_sink first.
bool held_here(const unit_slot& s) {
  if (running.depth == 0) return false;
  if (running.depth > max_sink_depth) return true;
  for (int i = 0; i < running.depth; ++i)
    if (running.slot[i] == &s) return true;
  return false;
}

// The unit's slot is held by this thread (asked from inside the unit's own
// sink).  Stable while it is true: nobody else can change that slot.
bool in_own_sink(int32_t unit) {
  if (running.depth == 0) return false;
  const unit_slot* s = find(unit);
  return s && held_here(*s);
}

struct in_sink {
  explicit in_sink(const unit_slot& s) {
    if (running.depth < max_sink_depth) running.slot[running.depth] = &s;
    ++running.depth;
  }
  ~in_sink() { --running.depth; }
  in_sink(const in_sink&) = delete;
  in_sink& operator=(const in_sink&) = delete;
};

// A line written from inside a sink to a unit whose lock this thread holds
// goes straight to the standard error stream, so nothing waits and nothing
// is lost.
void emit_to_stderr(const char* chars, std::size_t n) {
  std::FILE* f = stderr;
  flockfile(f);
  if (n) fwrite_unlocked(chars, 1, n, f);
  putc_unlocked('\n', f);
  funlockfile(f);
}

// Under the slot's lock.
void emit(unit_slot& s, const char* chars, std::size_t n) {
  if (s.b.sink) {
    in_sink mark(s);
    s.b.sink(s.b.user, chars, n);
    return;
  }
  std::FILE* f = stream_of(s);
  if (!f) return;
  errno = 0;
  flockfile(f);
  bool ok = n == 0 || fwrite_unlocked(chars, 1, n, f) == n;
  ok = putc_unlocked('\n', f) != EOF && ok;
  funlockfile(f);
  if (!ok) note_error(s);
}

// Under the slot's lock.  Returns the errno of a failed flush (kept as the
// unit's error if it is the first), else 0.
int32_t flush_slot(unit_slot& s) {
  std::FILE* f = stream_of(s);
  if (!f) return 0;
  errno = 0;
  if (std::fflush(f) == 0) return 0;
  const int32_t error = errno != 0 ? errno : EIO;
  if (s.error == 0) s.error = error;
  return error;
}

// ---- Under table_lock.

void recompute_probe() {
  int32_t d = 0;
  for (int32_t j = 0; j < table_size; ++j) {
    const int32_t u = table[j].unit.load(std::memory_order_relaxed);
    if (u != free_slot)
      d = std::max(d, static_cast<int32_t>((static_cast<uint32_t>(j) - home(u)) & mask));
  }
  max_probe.store(d, std::memory_order_release);
}

// The first free slot at or after the unit's home; the probe bound covers it
// before the unit is published.
unit_slot* claim(int32_t unit) {
  const uint32_t h = home(unit);
  for (int32_t i = 0; i < table_size; ++i) {
    unit_slot& s = table[(h + static_cast<uint32_t>(i)) & mask];
    if (s.unit.load(std::memory_order_relaxed) != free_slot) continue;
    if (i > max_probe.load(std::memory_order_relaxed))
      max_probe.store(i, std::memory_order_release);
    return &s;
  }
  return nullptr;
}

// A fresh unit number (never 0 or 6, none in use) whose home slot is free.
int32_t fresh_unit(unit_slot*& slot) {
  for (int32_t tries = 0; tries < 2 * table_size; ++tries) {
    const int32_t n = next_fresh;
    next_fresh = n == INT32_MAX ? first_fresh : n + 1;
    if (n == 6) continue;
    unit_slot& s = table[home(n)];
    if (s.unit.load(std::memory_order_relaxed) != free_slot || find(n)) continue;
    slot = &s;
    return n;
  }
  return 0;
}

// Puts `b` into the slot as the unit's binding, with the error code given.
void set_binding(unit_slot& s, int32_t unit, const binding& b, int32_t error) {
  std::lock_guard<word_lock> hold(s.m);
  s.b = b;
  s.error = error;
  if (!is_standard(&s)) s.unit.store(unit, std::memory_order_release);
}

// Empties the slot (units 0 and 6 go back to their standard streams) and
// returns what it held.
binding release(unit_slot& s, int32_t& error) {
  binding b;
  {
    std::lock_guard<word_lock> hold(s.m);
    b = s.b;
    error = s.error;
    s.b = binding{};
    s.error = 0;
    if (!is_standard(&s)) s.unit.store(free_slot, std::memory_order_release);
  }
  if (!is_standard(&s)) recompute_probe();
  return b;
}

int32_t close_stream(const binding& b) {
  if (!b.owned || !b.fp) return 0;
  errno = 0;
  return std::fclose(b.fp) == 0 ? 0 : (errno != 0 ? errno : EIO);
}

// Binds a unit (claiming a slot when it has none).  A stream opened here
// that the unit held is closed.  Returns 0, EMFILE when no slot is free, or
// EDEADLK when asked from inside the unit's own sink.
int32_t bind(int32_t unit, const binding& b) {
  if (in_own_sink(unit)) return EDEADLK;
  binding old;
  {
    std::lock_guard<std::mutex> hold(table_lock);
    unit_slot* s = find(unit);
    if (s) {
      std::lock_guard<word_lock> slot_hold(s->m);
      old = s->b;
    } else {
      s = claim(unit);
      if (!s) return EMFILE;
    }
    set_binding(*s, unit, b, 0);
  }
  close_stream(old);
  return 0;
}

// Forgets a unit: 0, or EDEADLK from inside its own sink.
int32_t unbind(int32_t unit) {
  if (in_own_sink(unit)) return EDEADLK;
  std::lock_guard<std::mutex> hold(table_lock);
  unit_slot* s = find(unit);
  if (!s) return 0;
  int32_t error = 0;
  release(*s, error);
  return 0;
}

}  // namespace

// The held case of word_lock::lock: the word is marked as waited for (2)
// and the thread sleeps while it stays held.  A thread that takes the lock
// this way leaves the mark, which costs at most one needless wake.
void word_lock::wait_for() noexcept {
  while (w_.exchange(2, std::memory_order_acquire) != 0) w_.wait(2, std::memory_order_relaxed);
}

void word_lock::wake_one() noexcept { w_.notify_one(); }

// Captures of one unit form a chain: the newest is bound to the unit, and
// each keeps the binding below it, the next older capture's or the unit's
// own.  The chain is read and changed under the table's lock.
struct capture_chain {
  // The capture whose sink a binding is, or null.
  static unit_capture* of(const binding& b) {
    return b.sink == &unit_capture::collect ? static_cast<unit_capture*>(b.user) : nullptr;
  }
  static binding below(const unit_capture& c) {
    return binding{c.prev_.stream, c.prev_.sink, c.prev_.user, c.prev_.owned};
  }
  // The capture just above `c` in the chain that starts at `top`, or null
  // when `c` is not in it.
  static unit_capture* above(const binding& top, const unit_capture* c) {
    for (unit_capture* k = of(top); k; k = of(below(*k)))
      if (of(below(*k)) == c) return k;
    return nullptr;
  }
  // The unit's binding `b` was released.  When it is a chain of captures,
  // `b` becomes what lies at the bottom of the chain and every capture of it
  // forgets what it held.  Returns the unit's first error: the one furthest
  // down the chain, else `error` (the top's).
  static int32_t take_bottom(binding& b, int32_t error) {
    while (unit_capture* k = of(b)) {
      if (k->prev_.error != 0) error = k->prev_.error;
      b = below(*k);
      k->prev_ = unit_capture::previous{};
    }
    return error;
  }
};

int32_t attach_unit(int32_t unit, std::FILE* stream) {
  if (unit == free_slot) return EINVAL;
  if (!stream) return unbind(unit);
  return bind(unit, binding{stream, nullptr, nullptr, false});
}

int32_t attach_unit_sink(int32_t unit, line_sink sink, void* user) {
  if (unit == free_slot) return EINVAL;
  if (!sink) return unbind(unit);
  return bind(unit, binding{nullptr, sink, user, false});
}

void detach_unit(int32_t unit) { unbind(unit); }

// A query of the slot under its lock; from inside the slot's own sink this
// thread holds the lock already.
template <class F>
auto query(unit_slot& s, F&& f) {
  if (held_here(s)) return f();
  std::lock_guard<word_lock> hold(s.m);
  return f();
}

std::FILE* unit_stream(int32_t unit) {
  unit_slot* s = find(unit);
  if (!s) return nullptr;
  return query(*s, [&]() -> std::FILE* { return holds(*s, unit) ? stream_of(*s) : nullptr; });
}

int32_t unit_error(int32_t unit) {
  unit_slot* s = find(unit);
  if (!s) return 0;
  return query(*s, [&] { return holds(*s, unit) ? s->error : 0; });
}

bool sink_running() { return running.depth > 0; }

word_lock& unit_turn(int32_t unit) {
  unit_slot* s = find(unit);
  return s ? s->turn : std_err.turn;
}

int32_t open_unit(const char* name, int32_t& status) {
  // The slot is found before the file is opened, so that a full table
  // leaves an existing file of that name as it is.
  std::lock_guard<std::mutex> hold(table_lock);
  unit_slot* s = nullptr;
  const int32_t n = fresh_unit(s);
  if (n == 0) {
    status = EMFILE;
    return 0;
  }
  errno = 0;
  std::FILE* f = name ? std::fopen(name, "w") : nullptr;
  if (!f) {
    status = errno != 0 ? errno : ENOENT;
    return 0;
  }
  set_binding(*s, n, binding{f, nullptr, nullptr, true}, 0);
  status = 0;
  return n;
}

int32_t close_unit(int32_t unit) {
  binding b;
  int32_t error = 0;
  if (in_own_sink(unit)) return EDEADLK;
  {
    std::lock_guard<std::mutex> hold(table_lock);
    unit_slot* s = find(unit);
    if (!s) return EBADF;
    b = release(*s, error);
    // Captures holding the unit: what lies beneath them is closed now, with
    // the first error of the unit (the one furthest down), and they own
    // nothing any more.
    error = capture_chain::take_bottom(b, error);
  }
  const int32_t status = close_stream(b);
  return error != 0 ? error : status;
}

int32_t flush_unit(int32_t unit) {
  unit_slot* s = find(unit);
  if (s && held_here(*s)) return 0;  // asked from inside its own sink, which has no stream
  if (s) {
    std::lock_guard<word_lock> hold(s->m);
    if (holds(*s, unit)) return flush_slot(*s);
  }
  if (held_here(std_err)) return 0;
  std::lock_guard<word_lock> hold(std_err.m);  // where the unit's lines went
  return flush_slot(std_err);
}

int32_t flush_all_units() {
  int32_t first = 0;
  auto keep = [&](int32_t error) {
    if (first == 0) first = error;
  };
  for (auto& s : table) {
    if (s.unit.load(std::memory_order_acquire) == free_slot || held_here(s)) continue;
    std::lock_guard<word_lock> hold(s.m);
    if (s.unit.load(std::memory_order_relaxed) != free_slot) keep(flush_slot(s));
  }
  for (unit_slot* s : {&std_out, &std_err}) {
    if (held_here(*s)) continue;
    std::lock_guard<word_lock> hold(s->m);
    keep(flush_slot(*s));
  }
  return first;
}

void write_line(int32_t unit, const char* chars, std::size_t n) {
  // A line from inside the unit's own sink goes where unit 0's lines go.
  if (unit_slot* s = find(unit); s && !held_here(*s)) {
    std::lock_guard<word_lock> hold(s->m);
    if (holds(*s, unit)) {
      emit(*s, chars, n);
      return;
    }
  }
  if (held_here(std_err)) {
    emit_to_stderr(chars, n);
    return;
  }
  std::lock_guard<word_lock> hold(std_err.m);  // a unit that names no open stream
  emit(std_err, chars, n);
}

// ---- unit_capture: a sink that collects the lines, and the unit's previous
// binding kept aside (a file opened here stays open) until it is restored
// (see capture_chain above).

// A line the text cannot take (memory ran out) goes where unit 0's lines go.
void unit_capture::collect(void* self, const char* line, std::size_t n) {
  std::string& t = static_cast<unit_capture*>(self)->text_;
  try {
    t.reserve(t.size() + n + 1);
  } catch (...) {
    write_line(0, line, n);
    return;
  }
  t.append(line, n);
  t.push_back('\n');
}

unit_capture::unit_capture(int32_t unit) : unit_(unit) {
  if (unit == free_slot) throw std::invalid_argument("tably: unit_capture of the free-slot marker");
  if (in_own_sink(unit)) return;  // made inside the unit's own sink: inert
  std::lock_guard<std::mutex> hold(table_lock);
  unit_slot* s = find(unit);
  if (s) {
    std::lock_guard<word_lock> slot_hold(s->m);
    prev_ = previous{s->b.fp, s->b.sink, s->b.user, s->b.owned, true, s->error};
  } else {
    s = claim(unit);
    if (!s) throw std::length_error("tably: no free unit slot for unit_capture");
  }
  set_binding(*s, unit, binding{nullptr, &collect, this, false}, 0);
  active_ = true;
}

unit_capture::~unit_capture() {
  if (!active_) return;
  binding closing;
  {
    std::lock_guard<std::mutex> hold(table_lock);
    unit_slot* s = find(unit_);
    const binding top = s ? s->b : binding{};
    if (capture_chain::of(top) == this) {
      if (prev_.bound) {
        set_binding(*s, unit_, capture_chain::below(*this), prev_.error);
      } else {
        int32_t error = 0;
        release(*s, error);
      }
    } else if (unit_capture* newer = capture_chain::above(top, this)) {
      newer->prev_ = prev_;  // the capture begun after this one takes what this one held
    } else {
      closing = capture_chain::below(
          *this);  // the unit was bound anew meanwhile: nobody else can reach that file
    }
  }
  close_stream(closing);
}

}  // namespace tably_d_m
