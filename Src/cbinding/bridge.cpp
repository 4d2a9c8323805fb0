// The bridge from a C caller to the engine.  Under one process-wide lock it
// moves the C record's public fields into the record's slot, copies the texts
// into the thread buffer, views the caller's arrays in place, calls the
// engine with the slot, flushes the record's units and copies the public
// fields back.
#include <algorithm>
#include <cstring>

#include "cbinding/dtablycall.hpp"

namespace dtablycall_m {
namespace {

static_assert(sizeof(int) == sizeof(int32_t), "C ints are the engine's 32-bit integers");
static_assert(sizeof(std::complex<double>) == 2 * sizeof(double) &&
                  alignof(std::complex<double>) == alignof(double),
              "a complex number is two doubles, real part first");

// The ten public fields fpprec .. dblev, in both directions.
void fields_in(tably_ty& slot, const dtably_ty& e) {
  slot.fpprec = e.fpprec;
  slot.kdf = e.kdf;
  slot.line_len = e.line_len;
  slot.munit = e.munit;
  slot.eunit = e.eunit;
  slot.maxerr = e.maxerr;
  slot.lstop = e.lstop;
  slot.lprint = e.lprint;
  slot.errcnt = e.errcnt;
  slot.dblev = e.dblev;
}

void fields_out(dtably_ty& e, const tably_ty& slot) {
  e.fpprec = slot.fpprec;
  e.kdf = slot.kdf;
  e.line_len = slot.line_len;
  e.munit = slot.munit;
  e.eunit = slot.eunit;
  e.maxerr = slot.maxerr;
  e.lstop = slot.lstop;
  e.lprint = slot.lprint;
  e.errcnt = slot.errcnt;
  e.dblev = slot.dblev;
}

// The slot's name: blank-padded, taken up to the first NUL of the C name.
void name_in(tably_ty& slot, const dtably_ty& e) {
  std::memset(slot.ename, ' ', sizeof slot.ename);
  for (std::size_t j = 0; j < sizeof slot.ename && e.ename[j] != '\0'; ++j) slot.ename[j] = e.ename[j];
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

void flush_units(const tably_ty& rec) {
  tably_d_m::flush_unit(rec.munit);
  tably_d_m::flush_unit(rec.eunit);
}

}  // namespace
}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void calldtably(dtably_ty* e, const char* string, int slen, int nd, const double* d,
                           int mda, int nda, const double* da, int nz, const double* z, int mza,
                           int nza, const double* za, int ni, const int* i, int mia, int nia,
                           const int* ia, int nx, const int* ix, const char* pt, int plen) {
  std::lock_guard<std::mutex> hold(bridge_lock());
  if (!TA || !SE) {
    report_u("calldtably",
             "$E36Before any use of $Ptably(), you first must execute "
             "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
             {1}, "d");
    flush_units(u);
    return;
  }
  if (!e) return;
  const int32_t tn = e->cthread;
  if (tn >= maxthreads) {
    report_u("calldtably",
             "$E36You must first increase maxctreads to account for maximum number of OpenMP "
             "threads in 'allocate_$P tably_interface (maxcstructs, maxcthreads).'",
             {2}, "d");
    flush_units(u);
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

  if (!string) slen = 0;
  slen = std::max(slen, 0);
  if (slen > max_slen) {
    report(slot,
           "$E99In a call to $Ptablycall from $Ptably, slen=$I > max_slen=$I, either decrease "
           "slen, or increase max_slen in $Ptablycall_m.",
           {3, slen, max_slen}, "d");
    // The call is refused; the report's statistics still reach the caller.
    flush_units(slot);
    fields_out(*e, slot);
    return;
  }
  if (slen > 0) std::memcpy(ta.c, string, static_cast<std::size_t>(slen));

  ta.dp = vector_view<double>(nd, d);
  ta.dap = matrix_view_of<double>(mda, nda, da);
  ta.zp = vector_view<std::complex<double>>(nz, z);
  ta.zap = matrix_view_of<std::complex<double>>(mza, nza, za);
  ta.ip = vector_view<int32_t>(ni, i);
  ta.iap = matrix_view_of<int32_t>(mia, nia, ia);

  if (!pt) plen = 0;
  plen = std::max(plen, 0);
  if (plen > max_plen) {
    report(slot,
           "$E99In a call to calltably from ctably, plen=$I > max_plen=$I, either decrease slen, "
           "or increase max_slen in c2ftably_m.",
           {4, plen, max_plen});
    flush_units(slot);
    fields_out(*e, slot);
    return;
  }
  if (plen > 0) std::memcpy(ta.p, pt, static_cast<std::size_t>(plen));
  ta.ixp = vector_view<int32_t>(nx, ix);

  tably_d_m::tably_data data;
  data.idat = ta.ip;
  data.rdat = ta.dp;
  data.imat = ta.iap;
  data.rmat = ta.dap;
  data.zdat = ta.zp;
  data.zmat = ta.zap;
  data.ix = ta.ixp;
  data.ptext = std::string_view(ta.p, static_cast<std::size_t>(plen));
  tably_d_m::tably(slot, std::string_view(ta.c, static_cast<std::size_t>(slen)), data);

  flush_units(slot);
  fields_out(*e, slot);
}
