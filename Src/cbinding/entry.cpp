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
constexpr const char* strided_names[] = {"m_rmat_strided", "m_zmat_strided", "m_imat_strided"};
const char* flag_name(int flag) {
  return flag >= m_rmat_strided ? strided_names[flag - m_rmat_strided] : enumnames[flag - m_rdat];
}

// The flag whose group sits at msize position p (positions 2, 5 and 8 have
// none), until a strided group takes the position of its matrix.
constexpr int position_flag[10] = {m_rdat, m_rmat, 0, m_zdat, m_zmat, 0, m_idat, m_imat, 0, m_ix};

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

// A record that was never initialised gets its defaults and a slot (holding
// every lock, so that records repaired at the same time in several threads
// get distinct slots), then report N through it.  True when the call is
// over (a report stopped and the handler returned).
bool repair(dtably_ty* e) {
  if (locked([&] { return defaults_locked(e); })) return true;
  set_c_name(*e, "dtably");
  return bridge_report(
      e,
      "$E18 No initialization call to 'get_dtably_defaults'for the dtably_ty "
      "structure.$NAn initialization callwas made within dtably.$NNote: Any settings of "
      "structdtably_ty in user code may be overwritten.",
      {3});
}

}  // namespace
}  // namespace dtablycall_m

using namespace dtablycall_m;

// The reports N, U and Z travel through the caller's record like its own
// calls, but whatever message is open or suppressed on the record they are
// printed and act by their levels.  A report that stops ends the call once
// the stop handler returns.
extern "C" void dtably(dtably_ty* e, const char* s, ...) {
  if (!e || tably_d_m::sink_running()) return;  // a line sink's call would wait for itself
  if (e->cinit != cinit_marker && repair(e)) return;

  // The option list is read into plain locals: a structure cleared as a
  // whole is cleared with a block store, which is slow to start.
  int nd = 0, mda = 0, nda = 0, nz = 0, mza = 0, nza = 0, ni = 0, mia = 0, nia = 0, nx = 0;
  const double* d = nullptr;
  const double* da = nullptr;
  const double* z = nullptr;
  const double* za = nullptr;
  const int* ip = nullptr;
  const int* ia = nullptr;
  const int* ix = nullptr;
  // The matrices given last by a strided group (1: rmat, 2: zmat, 4: imat)
  // and their strides (bridge_args); the others are stored by columns.
  int strided = 0;
  int strides[6];
  const char* pt = " ";  // the insert text when none is given
  bool pt_given = false;
  int last = m_rdat;  // flag of the group read last
  va_list ap;
  va_start(ap, s);
  for (;;) {
    const int flag = va_arg(ap, int);
    if (flag == 0) break;
    switch (flag) {
      case m_rdat:
        nd = va_arg(ap, int);
        d = va_arg(ap, const double*);
        break;
      case m_rmat:
        mda = va_arg(ap, int);
        nda = va_arg(ap, int);
        da = va_arg(ap, const double*);
        strided &= ~1;
        break;
      case m_rmat_strided:
        mda = va_arg(ap, int);
        nda = va_arg(ap, int);
        strides[0] = va_arg(ap, int);
        strides[1] = va_arg(ap, int);
        da = va_arg(ap, const double*);
        strided |= 1;
        break;
      case m_zdat:
        nz = va_arg(ap, int);
        z = va_arg(ap, const double*);
        break;
      case m_zmat:
        mza = va_arg(ap, int);
        nza = va_arg(ap, int);
        za = va_arg(ap, const double*);
        strided &= ~2;
        break;
      case m_zmat_strided:
        mza = va_arg(ap, int);
        nza = va_arg(ap, int);
        strides[2] = va_arg(ap, int);
        strides[3] = va_arg(ap, int);
        za = va_arg(ap, const double*);
        strided |= 2;
        break;
      case m_idat:
        ni = va_arg(ap, int);
        ip = va_arg(ap, const int*);
        break;
      case m_imat:
        mia = va_arg(ap, int);
        nia = va_arg(ap, int);
        ia = va_arg(ap, const int*);
        strided &= ~4;
        break;
      case m_imat_strided:
        mia = va_arg(ap, int);
        nia = va_arg(ap, int);
        strides[4] = va_arg(ap, int);
        strides[5] = va_arg(ap, int);
        ia = va_arg(ap, const int*);
        strided |= 4;
        break;
      case m_ix:
        nx = va_arg(ap, int);
        ix = va_arg(ap, const int*);
        break;
      case m_ptext:
        pt = va_arg(ap, const char*);
        pt_given = true;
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
                      {1, flag}, flag_name(last));
        return;
      }
    }
    last = flag;
  }
  va_end(ap);

  // Sizes in range, the usual case, are told by one test without branches;
  // otherwise every group out of range is reported, in order, and the call
  // itself is abandoned.
  constexpr unsigned big = toobig;
  const auto out = [](int v) -> unsigned { return static_cast<unsigned>(v) > big; };
  if ((out(nd) | out(mda) | out(nda) | out(nz) | out(mza) | out(nza) | out(ni) | out(mia) |
       out(nia) | out(nx)) != 0) {
    const int msize[20] = {nd, 0, mda, nda, 0,   0,   nz, 0, mza, nza,
                           0,  0, ni,  0,   mia, nia, 0,  0, nx,  0};
    int flag_at[10];
    for (int p = 0; p < 10; ++p) flag_at[p] = position_flag[p];
    if (strided & 1) flag_at[1] = m_rmat_strided;
    if (strided & 2) flag_at[4] = m_zmat_strided;
    if (strided & 4) flag_at[7] = m_imat_strided;
    for (int p = 0; p < 10; ++p) {
      const int m = msize[2 * p], n = msize[2 * p + 1];
      if (out(m) || out(n)) {
        if (bridge_report(e,
                          "$E99Dimensions of array are too big: [$I, $I].$NProbably forgotten or "
                          "misplaced arguments using group $I, with name $P$N",
                          {2, m, n, p + 1}, flag_name(flag_at[p])))
          return;
      }
    }
    return;
  }

  const bridge_args a{.string = s,
                      .slen = c_length(s),
                      .nd = nd,
                      .d = d,
                      .mda = mda,
                      .nda = nda,
                      .da = da,
                      .nz = nz,
                      .z = z,
                      .mza = mza,
                      .nza = nza,
                      .za = za,
                      .ni = ni,
                      .i = ip,
                      .mia = mia,
                      .nia = nia,
                      .ia = ia,
                      .nx = nx,
                      .ix = ix,
                      .pt = pt,
                      .plen = pt_given ? c_length(pt) : 1,
                      .strided = strided,
                      .strides = strides};
  call_bridge(e, a);
}
