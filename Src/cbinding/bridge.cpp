// The bridge from a C caller to the engine.  Under one process-wide lock it
// moves the C record's public fields into the record's slot, copies the texts
// into the thread buffer, views the caller's arrays in place, calls the
// engine with the slot and copies the public fields back; once the lock is
// released, the record's units are flushed and a stop is handed to the stop
// handler.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cbinding/dtablycall.hpp"
#include "engine/engine.hpp"

namespace dtablycall_m {
namespace {

static_assert(sizeof(int) == sizeof(int32_t), "C ints are the engine's 32-bit integers");
static_assert(sizeof(std::complex<double>) == 2 * sizeof(double) &&
                  alignof(std::complex<double>) == alignof(double),
              "a complex number is two doubles, real part first");

void fields_in(tably_ty& slot, const dtably_ty& e) {
  for (const public_field& f : public_fields) slot.*f.e = e.*f.c;
}

void fields_out(dtably_ty& e, const tably_ty& slot) {
  for (const public_field& f : public_fields) e.*f.c = slot.*f.e;
}

// The slot's name: blank-padded, taken up to the first NUL of the C name.
// Eight characters at a time: the first NUL of a word is found from its
// zero bytes (the lowest one is exact) and it and what follows become blanks.
void name_in(tably_ty& slot, const dtably_ty& e) {
  static_assert(sizeof slot.ename == sizeof e.ename && sizeof e.ename % 8 == 0);
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u,
                     blanks = 0x2020202020202020u;
  bool ended = false;
  for (std::size_t k = 0; k < sizeof e.ename; k += 8) {
    uint64_t w = blanks;
    if (!ended) {
      std::memcpy(&w, e.ename + k, 8);
      if (const uint64_t zeros = (w - ones) & ~w & highs) {
        const int at = std::countr_zero(zeros) / 8;  // the first NUL
        const uint64_t kept = at == 0 ? 0 : ~uint64_t{0} >> (64 - 8 * at);
        w = (w & kept) | (blanks & ~kept);
        ended = true;
      }
    }
    std::memcpy(slot.ename + k, &w, 8);
  }
}

template <class T, class P>
std::optional<std::span<const T>> vector_view(int n, const P* p) {
  if (n <= 0 || !p) return std::nullopt;
  return std::span<const T>(reinterpret_cast<const T*>(p), static_cast<std::size_t>(n));
}

// Present when it has rows; rows with no columns give an empty matrix.
// Stored by columns unless the call gave the strides of a strided group
// (bit `which` of a.strided, strides from a.strides[at]).
template <class T, class P>
std::optional<tably_d_m::matrix_view<T>> matrix_view_of(int rows, int cols, const P* p, const bridge_args& a,
                                                        int which, int at) {
  if (rows <= 0) return std::nullopt;
  cols = std::max(cols, 0);
  if (cols > 0 && !p) return std::nullopt;
  if (a.strided & which)
    return tably_d_m::matrix_view<T>{reinterpret_cast<const T*>(p), rows, cols, a.strides[at], a.strides[at + 1]};
  return tably_d_m::matrix_view<T>{reinterpret_cast<const T*>(p), rows, cols};
}

// The units a call wrote to: one when messages and errors share a unit.
struct units_to_flush {
  int32_t unit[2] = {0, 0};
  int n = 0;
};

units_to_flush units_of(const tably_ty& rec) {
  return {{rec.munit, rec.eunit}, rec.eunit != rec.munit ? 2 : 1};
}

void flush_each(const units_to_flush& f) {
  for (int k = 0; k < f.n; ++k) tably_d_m::flush_unit(f.unit[k]);
}

// The end of a call that reached the slot: the public fields back in the C
// record, its units named in `later`.
void finish(dtably_ty& e, const tably_ty& slot, units_to_flush& later) {
  fields_out(e, slot);
  later = units_of(slot);
}

// The bridge's work with the lock held.  A report of the binding made
// through the caller's record (N, U, Z) passes `is_report`, which fences it
// from the record's open message.  The stop, if the call stopped, is left in
// `s` (which comes in empty): a stop returned by value is copied whole after
// its parts were stored, which a call that does not stop should not wait
// for.  The units the caller is to flush are named in `later` (none when the
// call is refused; the reports made through the record u flush it here).
void bridge_into(dtably_ty* e, const bridge_args& a, bool is_report, stop& s,
                 units_to_flush& later) {
  if (!TA || !SE) {
    s = report_u("calldtably",
                 "$E36Before any use of $Ptably(), you first must execute "
                 "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
                 {1}, "d");
    flush_each(units_of(u));
    return;
  }
  if (!e) return;
  const int32_t tn = e->cthread;
  if (tn >= maxthreads) {
    s = report_u("calldtably",
                 "$E36You must first increase maxctreads to account for maximum number of "
                 "OpenMP threads in 'allocate_$P tably_interface (maxcstructs, maxcthreads).'",
                 {2}, "d");
    flush_each(units_of(u));
    return;
  }
  // A negative thread number, or a slot that SE does not have (the record
  // was initialised past the slots, report G1 or G2): the call is refused.
  const int32_t ce = e->cstruct;
  if (tn < 0 || ce < 1 || ce > maxstructs) return;
  tably_ty& slot = SE[ce - 1];
  threadargs& ta = TA[tn];

  name_in(slot, *e);
  fields_in(slot, *e);

  const int slen = a.string ? std::max(a.slen, 0) : 0;
  if (slen > max_slen) {
    // The call is refused; the report's statistics still reach the caller.
    s = report(slot,
               "$E99In a call to $Ptablycall from $Ptably, slen=$I > max_slen=$I, either "
               "decrease slen, or increase max_slen in $Ptablycall_m.",
               {3, slen, max_slen}, "d");
    finish(*e, slot, later);
    return;
  }
  if (slen > 0) tably_d_m::copy_plain(ta.c, a.string, static_cast<std::size_t>(slen));

  const int plen = a.pt ? std::max(a.plen, 0) : 0;
  if (plen > max_plen) {
    s = report(slot,
               "$E99In a call to calltably from ctably, plen=$I > max_plen=$I, either "
               "decrease slen, or increase max_slen in c2ftably_m.",
               {4, plen, max_plen});
    finish(*e, slot, later);
    return;
  }
  if (plen > 0) tably_d_m::copy_plain(ta.p, a.pt, static_cast<std::size_t>(plen));

  // Every member given: a structure left to its defaults is cleared with a
  // block store first, which is slow to start.
  const tably_d_m::tably_data data{vector_view<int32_t>(a.ni, a.i),
                                   vector_view<double>(a.nd, a.d),
                                   matrix_view_of<int32_t>(a.mia, a.nia, a.ia, a, 4, 4),
                                   matrix_view_of<double>(a.mda, a.nda, a.da, a, 1, 0),
                                   vector_view<std::complex<double>>(a.nz, a.z),
                                   matrix_view_of<std::complex<double>>(a.mza, a.nza, a.za, a, 2, 2),
                                   vector_view<int32_t>(a.nx, a.ix),
                                   std::string_view(ta.p, static_cast<std::size_t>(plen))};
  const std::string_view text(ta.c, static_cast<std::size_t>(slen));
  auto run = [&] { tably_d_m::tably_stoppable(slot, text, data); };
  if (is_report) {
    s = fenced(slot, report_stops(slot, text), run);
  } else {
    try {
      run();
    } catch (const tably_d_m::stop_signal& st) {
      s = st;
    }
  }
  finish(*e, slot, later);
}

}  // namespace

stop report_locked(dtably_ty* e, const bridge_args& a) {
  stop s;
  units_to_flush later;
  bridge_into(e, a, true, s, later);
  flush_each(later);
  return s;
}

void call_bridge(dtably_ty* e, const bridge_args& a) {
  if (tably_d_m::sink_running()) return;  // from a line sink, which may run under the lock
  units_to_flush later;
  stop s;
  {
    std::lock_guard<std::mutex> hold(bridge_lock());
    bridge_into(e, a, false, s, later);
  }
  flush_each(later);
  if (s) tably_d_m::call_stop_handler(*s);
}

bridge_args report_args(std::string_view text, std::span<const int> idat, const char* ptext) {
  if (!ptext) ptext = " ";  // the insert text when none is given
  return bridge_args{text.data(), static_cast<int>(text.size()), 0, nullptr, 0, 0, nullptr, 0,
                     nullptr, 0, 0, nullptr, static_cast<int>(idat.size()), idat.data(), 0, 0,
                     nullptr, 0, nullptr, ptext, static_cast<int>(std::strlen(ptext))};
}

bool bridge_report(dtably_ty* e, std::string_view text, std::initializer_list<int> idat,
                   const char* ptext) {
  const bridge_args a = report_args(text, std::span<const int>(idat.begin(), idat.size()), ptext);
  return locked([&] { return report_locked(e, a); });
}

}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void calldtably(dtably_ty* e, const char* string, int slen, int nd, const double* d,
                           int mda, int nda, const double* da, int nz, const double* z, int mza,
                           int nza, const double* za, int ni, const int* i, int mia, int nia,
                           const int* ia, int nx, const int* ix, const char* pt, int plen) {
  const bridge_args a{string, slen, nd, d, mda, nda, da, nz, z, mza, nza, za,
                      ni, i, mia, nia, ia, nx, ix, pt, plen};
  call_bridge(e, a);
}
