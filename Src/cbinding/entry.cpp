// The variadic entry dtably(): repairs a record that was never initialised,
// reads the option list, checks the sizes and hands everything to the
// bridge.  Its working variables live on the caller's stack, so they are
// per thread and per call: a report made while reading the list never
// disturbs the call it interrupts.
#include <cstdarg>
#include <cstring>

#include "cbinding/dtablycall.hpp"

namespace dtablycall_m {
namespace {

constexpr int toobig = 100000;  // largest count or dimension accepted

constexpr const char* enumnames[] = {"m_rdat", "m_rmat", "m_zdat", "m_zmat",
                                     "m_idat", "m_imat", "m_ix",   "m_ptext"};
const char* flag_name(int flag) { return enumnames[flag - m_rdat]; }

// The flag whose group sits at msize position p (positions 2, 5 and 8 have none).
constexpr int position_flag[10] = {m_rdat, m_rmat, 0, m_zdat, m_zmat, 0, m_idat, m_imat, 0, m_ix};

struct entry_vars {
  int nd = 0, nda[2] = {0, 0}, nz = 0, nza[2] = {0, 0}, ni = 0, nia[2] = {0, 0}, nx = 0;
  const double* D = nullptr;
  const double* DA = nullptr;
  const double* Z = nullptr;
  const double* ZA = nullptr;
  const int* II = nullptr;
  const int* IA = nullptr;
  const int* ix = nullptr;
  const char* ptext = " ";
  int last = m_rdat;  // flag of the group read last
};

void set_c_name(dtably_ty& e, const char* name) {
  std::memset(e.ename, 0, sizeof e.ename);
  std::strncpy(e.ename, name, sizeof e.ename - 1);
}

// Length of a C text, within what an int holds; a null text is empty.
int c_length(const char* s) {
  if (!s) return 0;
  std::size_t n = std::strlen(s);
  return n > 2147483647u ? 2147483647 : static_cast<int>(n);
}

// A record that was never initialised gets its defaults and a slot, and
// report N, all under the bridge's lock (so that records repaired at the
// same time in several threads get distinct slots).
stop repair_locked(dtably_ty* e) {
  if (stop s = defaults_locked(e)) return s;
  set_c_name(*e, "dtably");
  const int idat[] = {3};
  const std::string_view text =
      "$E18 No initialization call to 'get_dtably_defaults'for the dtably_ty "
      "structure.$NAn initialization callwas made within dtably.$NNote: Any settings of "
      "structdtably_ty in user code may be overwritten.";
  return bridge_locked(e, report_args(text, idat, nullptr), true);
}

}  // namespace
}  // namespace dtablycall_m

using namespace dtablycall_m;

// The reports N, U and Z travel through the caller's record like its own
// calls, but whatever message is open or suppressed on the record they are
// printed and act by their levels.  A report that stops ends the call once
// the stop handler returns.
extern "C" void dtably(dtably_ty* e, const char* s, ...) {
  if (!e) return;
  if (e->cinit != cinit_marker && locked([&] { return repair_locked(e); })) return;

  entry_vars w;
  va_list ap;
  va_start(ap, s);
  for (;;) {
    const int flag = va_arg(ap, int);
    if (flag == 0) break;
    switch (flag) {
      case m_rdat:
        w.nd = va_arg(ap, int);
        w.D = va_arg(ap, const double*);
        break;
      case m_rmat:
        w.nda[0] = va_arg(ap, int);
        w.nda[1] = va_arg(ap, int);
        w.DA = va_arg(ap, const double*);
        break;
      case m_zdat:
        w.nz = va_arg(ap, int);
        w.Z = va_arg(ap, const double*);
        break;
      case m_zmat:
        w.nza[0] = va_arg(ap, int);
        w.nza[1] = va_arg(ap, int);
        w.ZA = va_arg(ap, const double*);
        break;
      case m_idat:
        w.ni = va_arg(ap, int);
        w.II = va_arg(ap, const int*);
        break;
      case m_imat:
        w.nia[0] = va_arg(ap, int);
        w.nia[1] = va_arg(ap, int);
        w.IA = va_arg(ap, const int*);
        break;
      case m_ix:
        w.nx = va_arg(ap, int);
        w.ix = va_arg(ap, const int*);
        break;
      case m_ptext:
        w.ptext = va_arg(ap, const char*);
        break;
      default: {
        // Nothing after an unknown flag can be trusted: the call is abandoned
        // once the report is made (if the program goes on at all).
        va_end(ap);
        set_c_name(*e, "dtably");
        bridge_report(e,
                      "$E99Undefined option flag with value = $I when callingdtably().$NWas the "
                      "required trailing 0 or arguments neglected?$NThis may be either near the "
                      "beginning of optional groups or it could be near group $P$N",
                      {1, flag}, flag_name(w.last));
        return;
      }
    }
    w.last = flag;
  }
  va_end(ap);

  // The sizes by position, two for each; sizes in range, the usual case,
  // are told by one pass without branches, otherwise every group out of
  // range is reported, in order.
  const int msize[20] = {w.nd, 0, w.nda[0], w.nda[1], 0, 0, w.nz, 0, w.nza[0], w.nza[1],
                         0,    0, w.ni, 0,       w.nia[0], w.nia[1], 0, 0, w.nx, 0};
  unsigned out_of_range = 0;
  for (const int v : msize) out_of_range |= static_cast<unsigned>(v) > static_cast<unsigned>(toobig);
  bool too_big = false;
  for (int p = 0; out_of_range && p < 10; ++p) {
    const int a = msize[2 * p], b = msize[2 * p + 1];
    if (a < 0 || a > toobig || b < 0 || b > toobig) {
      too_big = true;
      if (bridge_report(e,
                        "$E99Dimensions of array are too big: [$I, $I].$NProbably forgotten or "
                        "misplaced arguments using group $I, with name $P$N",
                        {2, a, b, p + 1}, flag_name(position_flag[p])))
        return;
    }
  }
  if (too_big) return;  // every report is made; the call itself is abandoned

  calldtably(e, s, c_length(s), w.nd, w.D, w.nda[0], w.nda[1], w.DA, w.nz, w.Z, w.nza[0],
             w.nza[1], w.ZA, w.ni, w.II, w.nia[0], w.nia[1], w.IA, w.nx, w.ix, w.ptext,
             c_length(w.ptext));
}
