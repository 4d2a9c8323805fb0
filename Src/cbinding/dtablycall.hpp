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
// the bridge's stack (nothing numeric is copied).
struct threadargs {
  char c[max_slen];
  char p[max_plen];
};

// Module state, one set per process.  SE(k) is SE[k - 1], TA(k) is TA[k].
// SE and TA are null while they do not exist; whenever one exists,
// maxstructs (maxthreads) is its number of elements.
extern tably_ty u;
extern tably_ty* SE;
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

// A stop met under the bridge's lock, handed to the stop handler once the
// lock is released (so that the handler, and atexit handlers after the
// default exit, may call dtably).
using stop = std::optional<tably_d_m::stop_signal>;

// The lock of the bridge, shared by every thread.  Never destroyed: the
// program may end while it is held.  Module state (u, SE, TA, the counters)
// is used under it.
std::mutex& bridge_lock();

// Runs f (which returns a stop) under the bridge's lock, then calls the stop
// handler if f stopped.  True when f stopped and the handler returned.
// From inside a line sink nothing is done (the sink may run under the lock).
template <class F>
bool locked(F&& f) {
  if (tably_d_m::sink_running()) return false;
  stop s;
  {
    std::lock_guard<std::mutex> hold(bridge_lock());
    s = f();
  }
  if (!s) return false;
  tably_d_m::call_stop_handler(*s);
  return true;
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
    rec.lenlin = rec.line_len < 1 ? 1 : rec.line_len > 249 ? 249 : rec.line_len;  // as any reset does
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

// One report (under the lock): a call of the engine with `rec`, `text`,
// idat holding the error index and the data, and the insert text when given.
[[nodiscard]] stop report(tably_ty& rec, std::string_view text, std::initializer_list<int32_t> idat,
                          std::optional<std::string_view> ptext = std::nullopt);
// The same through the record u, after writing `opname` into its name.
[[nodiscard]] stop report_u(std::string_view opname, std::string_view text,
                            std::initializer_list<int32_t> idat,
                            std::optional<std::string_view> ptext = std::nullopt);

// What dtably hands the bridge: the text, counts (rows and columns) and
// addresses of the data, the insert text, and the strides of the matrices
// given by a strided group: for the bits of `strided` (1: rmat, 2: zmat,
// 4: imat), the row and column strides of that matrix in strides[0, 1],
// [2, 3] or [4, 5] (in elements; a column stride of 0 means the rows).  A
// matrix without its bit is stored by columns.
struct bridge_args {
  const char* string;
  int slen;
  int nd;
  const double* d;
  int mda, nda;
  const double* da;
  int nz;
  const double* z;
  int mza, nza;
  const double* za;
  int ni;
  const int* i;
  int mia, nia;
  const int* ia;
  int nx;
  const int* ix;
  const char* pt;
  int plen;
  int strided = 0;
  const int* strides = nullptr;
};

// A report of the binding made through the caller's record (N, U, Z), with
// the bridge's lock held: fenced from the record's open message, the
// record's units flushed before it returns.
[[nodiscard]] stop report_locked(dtably_ty* e, const bridge_args& a);
// A call from C: the bridge under its lock; once the lock is released, the
// units flushed (a flush waits on the device and needs nothing of the
// bridge's state) and the stop handler called if the call stopped.
void call_bridge(dtably_ty* e, const bridge_args& a);
// The arguments of a report made through the caller's record: the text,
// idat and the insert text (one blank when null).
bridge_args report_args(std::string_view text, std::span<const int> idat, const char* ptext);
// A report through the caller's record: the bridge under its lock, with
// idat holding the error index and the data.  True when it stopped and the
// handler returned.
bool bridge_report(dtably_ty* e, std::string_view text, std::initializer_list<int> idat,
                   const char* ptext = nullptr);

// get_dtably_defaults with the lock held.
[[nodiscard]] stop defaults_locked(dtably_ty* s);

}  // namespace dtablycall_m
