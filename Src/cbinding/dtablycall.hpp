// Module dtablycall_m: the state the C binding keeps for the whole process
// (the report record, the record slots, the thread buffers and their
// counters), shared by set-up, the bridge and file control.  Not installed.
#pragma once

#include <algorithm>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/engine.hpp"
#include "engine/stop.hpp"
#include "engine/units.hpp"
#include "tably/dtably.h"
#include "tably/tably.hpp"

namespace dtablycall_m {

using tably_d_m::tably_ty;

inline constexpr int32_t max_slen = 4096;  // text copy of a thread buffer
inline constexpr int32_t max_plen = 80;    // insert-text copy of a thread buffer
inline constexpr int32_t max_flen = 128;   // longest file name
inline constexpr int32_t cinit_marker = 1234565;

// The argument buffer of one thread: copies of the text and the insert text,
// set afresh for every call.  The caller's arrays are viewed in place, on
// the bridge's stack (nothing numeric is copied).  On cache lines of its
// own, as the record slots are, so that threads that use neighbouring
// buffers or slots do not share a line.
struct alignas(128) threadargs {
  char c[max_slen];
  char p[max_plen];
};

// A record slot and the lock of the calls that use it (records bound to
// one slot take turns on it).
struct alignas(128) record_slot {
  tably_ty rec;
  tably_d_m::word_lock m;
};

// Module state, one set per process.  SE(k) is SE[k - 1].rec, TA(k) is
// TA[k].  SE and TA are null while they do not exist; whenever one exists,
// maxstructs (maxthreads) is its number of elements.  A call reads them
// holding its thread's lock; only the exclusive operations (set-up, files)
// change them, holding every thread lock.  u is used under u_lock (or by
// the exclusive operations), cindex by the exclusive operations.
extern tably_ty u;
extern record_slot* SE;
extern threadargs* TA;
extern int32_t maxstructs;
extern int32_t maxthreads;
extern int32_t cindex;

// The twelve public fields fpprec .. dblev, max_items and edge_items, the
// same in both records: the
// bridge copies them in and out, get_dtably_defaults gives them their
// defaults.
struct public_field {
  int32_t dtably_ty::*c;
  int32_t tably_ty::*e;
};
inline constexpr public_field public_fields[] = {
    {&dtably_ty::fpprec, &tably_ty::fpprec}, {&dtably_ty::kdf, &tably_ty::kdf},
    {&dtably_ty::line_len, &tably_ty::line_len}, {&dtably_ty::munit, &tably_ty::munit},
    {&dtably_ty::eunit, &tably_ty::eunit}, {&dtably_ty::maxerr, &tably_ty::maxerr},
    {&dtably_ty::lstop, &tably_ty::lstop}, {&dtably_ty::lprint, &tably_ty::lprint},
    {&dtably_ty::errcnt, &tably_ty::errcnt}, {&dtably_ty::dblev, &tably_ty::dblev},
    {&dtably_ty::max_items, &tably_ty::max_items}, {&dtably_ty::edge_items, &tably_ty::edge_items}};

// A stop met while the binding's locks are held, handed to the stop handler
// once they are released (so that the handler, and atexit handlers after
// the default exit, may call dtably).
using stop = std::optional<tably_d_m::stop_signal>;

// ---- Locks.  A call takes, in this order: its thread's lock, u's when it
// prints a report through u, its record slot's, and the turns of its units
// (unit_turn, in the order of their addresses).  None is destroyed while a
// call may wait for it: the static ones never (the program may end while
// one is held), those of the slots only by deallocate_dtably_interface,
// which holds every thread lock.

// They are word locks (engine/units.hpp), as are the units' own: taking
// one and giving it back costs an atomic operation each way when nobody
// waits, a load and a store while the process has one thread.

// A lock on cache lines of its own.
struct alignas(128) padded_lock {
  tably_d_m::word_lock m;
};

// The lock of thread buffer tn and of the module state a call reads.
// Thread numbers that differ by a multiple of thread_locks share one (so
// few that the exclusive operations take them all quickly).
inline constexpr int32_t thread_locks = 32;
extern padded_lock thread_lock_array[thread_locks];
inline tably_d_m::word_lock& thread_lock(int32_t tn) {
  return thread_lock_array[static_cast<uint32_t>(tn) % thread_locks].m;
}
// The lock of the report record u.
extern tably_d_m::word_lock u_lock;

// Holds every thread lock: no call runs meanwhile.
class exclusive {
 public:
  exclusive();
  ~exclusive();
  exclusive(const exclusive&) = delete;
  exclusive& operator=(const exclusive&) = delete;
};

// Runs f(s), which leaves a stop in s, while the locks that hold() returns
// are held; once they are released, after(), then the stop handler if f
// stopped.  True when f stopped and the handler returned.  From inside a
// line sink nothing is done (the sink may run inside a call, whose locks its
// thread holds).
template <class Hold, class F, class After>
bool run_locked(Hold&& hold, F&& f, After&& after) {
  if (tably_d_m::sink_running()) return false;
  stop s;
  {
    const auto held = hold();
    f(s);
  }
  after();
  if (!s) return false;
  tably_d_m::call_stop_handler(*s);
  return true;
}

// Runs f (which returns a stop) holding every thread lock: the set-up and
// file operations.
template <class F>
bool locked(F&& f) {
  return run_locked([] { return exclusive{}; }, [&](stop& s) { s = f(); }, [] {});
}

// Whether a report, whose text starts with "$E" and its two levels, stops
// the program with the record's thresholds (it is printed and its stop
// level is above lstop).
inline bool report_stops(const tably_ty& rec, std::string_view text) {
  if (text.size() < 4 || text[0] != '$' || text[1] != 'E') return false;
  const int s = text[2] - '0', p = std::max(s, text[3] - '0');
  return s > rec.lstop && p > rec.lprint;
}

// Runs a report's engine calls (run) on `rec` whatever message or table is
// open or suppressed there: the record starts the report in ordinary state
// and gets its own state back afterwards, with the report's statistics
// (errcnt, maxerr).  A report that stops (`stops`) ends the record's own
// table or message first, as a message ends a table: the held-back sections
// are printed, the store released, an open message closed; the record is
// then left as after $B.
template <class F>
stop fenced(tably_ty& rec, bool stops, F&& run) {
  if (stops) {
    tably_d_m::finish_open(rec);
    try {
      run();
    } catch (const tably_d_m::stop_signal& s) {
      return s;
    }
    return std::nullopt;
  }
  const tably_ty saved = rec;
  if (rec.lentry != 0 && rec.lentry != 1) {
    rec.lentry = 1;
    rec.ounit = rec.munit;
    rec.lenlin = tably_d_m::clamp_lenlin(rec.line_len);  // as any reset does
  }
  try {
    run();
  } catch (const tably_d_m::stop_signal& s) {
    return s;
  }
  const int32_t errcnt = rec.errcnt, maxerr = rec.maxerr;
  rec = saved;
  rec.errcnt = errcnt;
  rec.maxerr = maxerr;
  return std::nullopt;
}

// One report, on a record whose locks the caller holds (u, or a slot): a
// call of the engine with `rec`, `text`, idat holding the error index and
// the data, and the insert text when given; fenced from what is open on the
// record.
[[nodiscard]] stop report(tably_ty& rec, std::string_view text, std::initializer_list<int32_t> idat,
                          std::optional<std::string_view> ptext = std::nullopt);

// What dtably hands the bridge: the text, counts (rows and columns) and
// addresses of the data, the insert text, and the strides of the matrices
// given by a strided group: for the bits of `strided` (1: rmat, 2: zmat,
// 4: imat), the row and column strides of that matrix in strides[0, 1],
// [2, 3] or [4, 5] (in elements; a column stride of 0 means the rows).  A
// matrix without its bit is stored by columns.  Built with designated
// initialisers; a group left out is absent.
struct bridge_args {
  const char* string = nullptr;
  int slen = 0;
  int nd = 0;
  const double* d = nullptr;
  int mda = 0, nda = 0;
  const double* da = nullptr;
  int nz = 0;
  const double* z = nullptr;
  int mza = 0, nza = 0;
  const double* za = nullptr;
  int ni = 0;
  const int* i = nullptr;
  int mia = 0, nia = 0;
  const int* ia = nullptr;
  int nx = 0;
  const int* ix = nullptr;
  const char* pt = nullptr;
  int plen = 0;
  int strided = 0;
  const int* strides = nullptr;
};

// A call from C: the bridge with the call's locks (above); once they are
// released, the units flushed (a flush waits on the device and needs nothing
// of the binding's state) and the stop handler called if the call stopped.
// A report of the binding made through the caller's record (`is_report`: N,
// U, Z) is fenced from what is open on the record.  True when the call
// stopped and the handler returned.
bool call_bridge(dtably_ty* e, const bridge_args& a, bool is_report = false);
// A report through the caller's record: idat holds the error index and the
// data, ptext the insert text (one blank when null).  True when it stopped
// and the handler returned.
bool bridge_report(dtably_ty* e, std::string_view text, std::initializer_list<int> idat,
                   const char* ptext = nullptr);

// get_dtably_defaults holding every lock.
[[nodiscard]] stop defaults_locked(dtably_ty* s);

}  // namespace dtablycall_m
