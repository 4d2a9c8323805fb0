// The bridge from a C caller to the engine.  Under one process-wide lock it
// moves the C record's public fields into the record's slot, copies the texts
// into the thread buffer, views the caller's arrays in place, calls the
// engine with the slot, flushes the record's units and copies the public
// fields back.  A stop is handed to the stop handler after all that, once
// the lock is released.
#include <algorithm>
#include <cstring>

#include "cbinding/dtablycall.hpp"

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
void name_in(tably_ty& slot, const dtably_ty& e) {
  static_assert(sizeof slot.ename == sizeof e.ename);
  const void* nul = std::memchr(e.ename, '\0', sizeof e.ename);
  const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - e.ename) : sizeof e.ename;
  std::memcpy(slot.ename, e.ename, n);
  std::memset(slot.ename + n, ' ', sizeof slot.ename - n);
}

template <class T, class P>
std::optional<std::span<const T>> vector_view(int n, const P* p) {
  if (n <= 0 || !p) return std::nullopt;
  return std::span<const T>(reinterpret_cast<const T*>(p), static_cast<std::size_t>(n));
}

// Present when it has rows; rows with no columns give an empty matrix.
template <class T, class P>
std::optional<tably_d_m::matrix_view<T>> matrix_view_of(int rows, int cols, const P* p) {
  if (rows <= 0) return std::nullopt;
  cols = std::max(cols, 0);
  if (cols > 0 && !p) return std::nullopt;
  return tably_d_m::matrix_view<T>{reinterpret_cast<const T*>(p), rows, cols};
}

// Copies a text of n characters into a thread buffer.  A copy of unknown
// length bounded by the buffer's size is inlined as a block move, which is
// slow to start for the short texts calls usually have.
void copy_text(char* to, const char* from, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(to + i, from + i, 16);
  if (i + 8 <= n) {
    std::memcpy(to + i, from + i, 8);
    i += 8;
  }
  for (; i < n; ++i) to[i] = from[i];
}

// One flush when messages and errors share a unit.
void flush_units(const tably_ty& rec) {
  tably_d_m::flush_unit(rec.munit);
  if (rec.eunit != rec.munit) tably_d_m::flush_unit(rec.eunit);
}

// The end of a call that reached the slot: its units flushed, the public
// fields back in the C record.
stop finish(dtably_ty& e, const tably_ty& slot, stop s) {
  flush_units(slot);
  fields_out(e, slot);
  return s;
}

}  // namespace

stop bridge_locked(dtably_ty* e, const bridge_args& a, bool is_report) {
  if (!TA || !SE) {
    stop s = report_u("calldtably",
                      "$E36Before any use of $Ptably(), you first must execute "
                      "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
                      {1}, "d");
    flush_units(u);
    return s;
  }
  if (!e) return std::nullopt;
  const int32_t tn = e->cthread;
  if (tn >= maxthreads) {
    stop s = report_u("calldtably",
                      "$E36You must first increase maxctreads to account for maximum number of "
                      "OpenMP threads in 'allocate_$P tably_interface (maxcstructs, maxcthreads).'",
                      {2}, "d");
    flush_units(u);
    return s;
  }
  // A negative thread number, or a slot that SE does not have (the record
  // was initialised past the slots, report G1 or G2): the call is refused.
  const int32_t ce = e->cstruct;
  if (tn < 0 || ce < 1 || ce > maxstructs) return std::nullopt;
  tably_ty& slot = SE[ce - 1];
  threadargs& ta = TA[tn];

  name_in(slot, *e);
  fields_in(slot, *e);

  const int slen = a.string ? std::max(a.slen, 0) : 0;
  if (slen > max_slen) {
    // The call is refused; the report's statistics still reach the caller.
    return finish(*e, slot,
                  report(slot,
                         "$E99In a call to $Ptablycall from $Ptably, slen=$I > max_slen=$I, either "
                         "decrease slen, or increase max_slen in $Ptablycall_m.",
                         {3, slen, max_slen}, "d"));
  }
  if (slen > 0) copy_text(ta.c, a.string, static_cast<std::size_t>(slen));

  ta.dp = vector_view<double>(a.nd, a.d);
  ta.dap = matrix_view_of<double>(a.mda, a.nda, a.da);
  ta.zp = vector_view<std::complex<double>>(a.nz, a.z);
  ta.zap = matrix_view_of<std::complex<double>>(a.mza, a.nza, a.za);
  ta.ip = vector_view<int32_t>(a.ni, a.i);
  ta.iap = matrix_view_of<int32_t>(a.mia, a.nia, a.ia);

  const int plen = a.pt ? std::max(a.plen, 0) : 0;
  if (plen > max_plen) {
    return finish(*e, slot,
                  report(slot,
                         "$E99In a call to calltably from ctably, plen=$I > max_plen=$I, either "
                         "decrease slen, or increase max_slen in c2ftably_m.",
                         {4, plen, max_plen}));
  }
  if (plen > 0) copy_text(ta.p, a.pt, static_cast<std::size_t>(plen));
  ta.ixp = vector_view<int32_t>(a.nx, a.ix);

  tably_d_m::tably_data data;
  data.idat = ta.ip;
  data.rdat = ta.dp;
  data.imat = ta.iap;
  data.rmat = ta.dap;
  data.zdat = ta.zp;
  data.zmat = ta.zap;
  data.ix = ta.ixp;
  data.ptext = std::string_view(ta.p, static_cast<std::size_t>(plen));
  const std::string_view text(ta.c, static_cast<std::size_t>(slen));
  auto run = [&] { tably_d_m::tably_stoppable(slot, text, data); };
  stop s;
  if (is_report) {
    s = fenced(slot, run);
  } else {
    try {
      run();
    } catch (const tably_d_m::stop_signal& st) {
      s = st;
    }
  }
  return finish(*e, slot, s);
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
  return locked([&] { return bridge_locked(e, a, true); });
}

}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void calldtably(dtably_ty* e, const char* string, int slen, int nd, const double* d,
                           int mda, int nda, const double* da, int nz, const double* z, int mza,
                           int nza, const double* za, int ni, const int* i, int mia, int nia,
                           const int* ia, int nx, const int* ix, const char* pt, int plen) {
  const bridge_args a{string, slen, nd, d, mda, nda, da, nz, z, mza, nza, za,
                      ni, i, mia, nia, ia, nx, ix, pt, plen};
  locked([&] { return bridge_locked(e, a, false); });
}
