// The binding's module state and its set-up: allocation and release of the
// record slots and thread buffers, and the defaults of a C record.  These
// operations take no lock; they belong in the single-threaded parts of a
// program.
#include <cstring>
#include <new>

#include "cbinding/dtablycall.hpp"

namespace dtablycall_m {

tably_ty u;
tably_ty* SE = nullptr;
threadargs* TA = nullptr;
int32_t maxstructs = 0;
int32_t maxthreads = 1;
int32_t cindex = 0;

namespace {
constexpr int32_t stat_failed = 5014;  // creation failed
constexpr int32_t stat_absent = 1;     // release of an array that does not exist

// n elements (none for n <= 0), or null when memory runs out.
template <class T>
T* create(int32_t n) {
  return new (std::nothrow) T[n > 0 ? static_cast<std::size_t>(n) : 0]();
}
}  // namespace

std::mutex& bridge_lock() {
  static std::mutex* m = new std::mutex;  // deliberately never destroyed
  return *m;
}

void report(tably_ty& rec, std::string_view text, std::initializer_list<int32_t> idat,
            std::optional<std::string_view> ptext) {
  tably_d_m::tably_data d;
  d.idat = std::span<const int32_t>(idat.begin(), idat.size());
  d.ptext = ptext;
  tably_d_m::tably(rec, text, d);
}

void report_u(std::string_view opname, std::string_view text, std::initializer_list<int32_t> idat,
              std::optional<std::string_view> ptext) {
  tably_d_m::set_ename(u, opname);
  report(u, text, idat, ptext);
}

}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void allocate_dtably_interface(int maxcstructs, int maxcthreads) {
  tably_d_m::set_ename(u, "allocate_dtably_interface");
  // An array that exists already stays as it is, and so does its count.
  threadargs* ta = TA ? nullptr : create<threadargs>(maxcthreads);
  if (ta) {
    TA = ta;
    maxthreads = maxcthreads;
  } else {
    report(u,
           "$E36Allocation of array TA(:) for threaded arguments failed.  Possible cause: array "
           "already allocated.  STAT=$I",
           {11, stat_failed});
  }
  tably_ty* se = SE ? nullptr : create<tably_ty>(maxcstructs);
  if (se) {
    SE = se;
    maxstructs = maxcstructs;
  } else {
    report(u,
           "$E36Allocation of array SE(:) for storing interface copies of $Ptably_ty failed. "
           "Possible cause: array already allocated.  STAT=$I",
           {12, stat_failed}, "d");
  }
}

extern "C" void deallocate_dtably_interface(void) {
  tably_d_m::set_ename(u, "deallocate_dtably_interface");
  if (TA) {
    delete[] TA;
    TA = nullptr;
  } else {
    report(u,
           "$E36Deallocation of array TA(:) for threaded arguments failed. Possible cause: array "
           "was not allocated.  STAT=$I",
           {13, stat_absent});
  }
  if (SE) {
    delete[] SE;
    SE = nullptr;
  } else {
    report(u,
           "$E36Deallocation of array SE(:) for storing interface copies of $Ptably_ty failed. "
           "Possible cause: array was not allocated.  STAT=$I",
           {14, stat_absent}, "d");
  }
  maxstructs = 0;
  maxthreads = 1;
}

extern "C" void get_dtably_defaults(dtably_ty* s) {
  if (!TA || !SE)
    report_u("get_dtably_defaults",
             "$E36Before any call you first must execute "
             "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
             {5}, "d");
  if (!s) return;
  const tably_ty defaults;
  s->fpprec = defaults.fpprec;
  s->kdf = defaults.kdf;
  s->line_len = defaults.line_len;
  s->munit = defaults.munit;
  s->eunit = defaults.eunit;
  s->maxerr = defaults.maxerr;
  s->lstop = defaults.lstop;
  s->lprint = defaults.lprint;
  s->errcnt = defaults.errcnt;
  s->dblev = defaults.dblev;
  s->cinit = cinit_marker;
  s->cthread = 0;
  std::memcpy(s->ename, "Undefined", 10);
  ++cindex;
  if (cindex > maxstructs)
    report_u("get_dtably_defaults",
             "$E36The number $I of different copies of structure $Ptably_ty available to use is "
             "restricted to $I.  Need to increase value maxcstructs to the number used in C "
             "applications.$N",
             {6, cindex, maxstructs}, "d");
  s->cstruct = cindex;
}
