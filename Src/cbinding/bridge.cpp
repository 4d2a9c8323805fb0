// The bridge from a C caller to the engine.  With the locks of what the call
// uses (its thread buffer, its record slot, its units; u's for a report
// through u) it moves the C record's public fields into the record's slot,
// copies the texts into the thread buffer, views the caller's arrays in
// place, calls the engine with the slot and copies the public fields back;
// once the locks are released, the record's units are flushed and a stop is
// handed to the stop handler.  Calls that share nothing run at the same
// time.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "cbinding/dtablycall.hpp"
#include "engine/engine.hpp"

namespace dtablycall_m {
namespace {

static_assert(sizeof(int) == sizeof(int32_t), "C ints are the engine's 32-bit integers");
static_assert(sizeof(std::complex<double>) == 2 * sizeof(double) &&
                  alignof(std::complex<double>) == alignof(double),
              "a complex number is two doubles, real part first");

// The twelve public fields lie in two runs of neighbouring fields, in the
// same order in both records: fpprec .. dblev, and max_items, edge_items.
// Each run is copied as one block (field by field the compiler moves four
// bytes at a time, as the records might overlap for all it knows).
struct field_run {
  std::size_t c, e, bytes;  // where the run starts in dtably_ty and in tably_ty, its length
};
constexpr field_run public_runs[] = {
    {offsetof(dtably_ty, fpprec), offsetof(tably_ty, fpprec), 10 * sizeof(int32_t)},
    {offsetof(dtably_ty, max_items), offsetof(tably_ty, max_items), 2 * sizeof(int32_t)}};
// Field f is the k-th of the run that starts at `first`, in both records.
#define TABLY_IN_RUN(first, f, k)                                                               \
  static_assert(offsetof(dtably_ty, f) == offsetof(dtably_ty, first) + (k) * sizeof(int32_t) && \
                    offsetof(tably_ty, f) == offsetof(tably_ty, first) + (k) * sizeof(int32_t), \
                #f " out of its run")
TABLY_IN_RUN(fpprec, kdf, 1);
TABLY_IN_RUN(fpprec, line_len, 2);
TABLY_IN_RUN(fpprec, munit, 3);
TABLY_IN_RUN(fpprec, eunit, 4);
TABLY_IN_RUN(fpprec, maxerr, 5);
TABLY_IN_RUN(fpprec, lstop, 6);
TABLY_IN_RUN(fpprec, lprint, 7);
TABLY_IN_RUN(fpprec, errcnt, 8);
TABLY_IN_RUN(fpprec, dblev, 9);
TABLY_IN_RUN(max_items, edge_items, 1);
#undef TABLY_IN_RUN
static_assert(std::size(public_fields) == 12, "the runs hold every public field");

void fields_in(tably_ty& slot, const dtably_ty& e) {
  for (const field_run& r : public_runs)
    std::memcpy(reinterpret_cast<char*>(&slot) + r.e, reinterpret_cast<const char*>(&e) + r.c,
                r.bytes);
}

void fields_out(dtably_ty& e, const tably_ty& slot) {
  for (const field_run& r : public_runs)
    std::memcpy(reinterpret_cast<char*>(&e) + r.c, reinterpret_cast<const char*>(&slot) + r.e,
                r.bytes);
}

// The slot's name: blank-padded, taken up to the first NUL of the C name.
// Eight characters at a time: the zero bytes of a word are found exactly
// (no borrow crosses bytes), the first of them in memory order, whichever
// the byte order, and it and what follows become blanks.
void name_in(tably_ty& slot, const dtably_ty& e) {
  static_assert(sizeof slot.ename == sizeof e.ename && sizeof e.ename % 8 == 0);
  constexpr bool little = std::endian::native == std::endian::little;
  static_assert(little || std::endian::native == std::endian::big);
  constexpr uint64_t lows = 0x7f7f7f7f7f7f7f7fu, blanks = 0x2020202020202020u;
  bool ended = false;
  for (std::size_t k = 0; k < sizeof e.ename; k += 8) {
    uint64_t w = blanks;
    if (!ended) {
      std::memcpy(&w, e.ename + k, 8);
      if (const uint64_t zeros = ~(((w & lows) + lows) | w | lows)) {
        const int at =
            (little ? std::countr_zero(zeros) : std::countl_zero(zeros)) / 8;  // the first NUL
        const uint64_t kept = at == 0  ? 0
                              : little ? ~uint64_t{0} >> (64 - 8 * at)
                                       : ~uint64_t{0} << (64 - 8 * at);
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
std::optional<tably_d_m::matrix_view<T>> matrix_view_of(int rows, int cols, const P* p,
                                                        const bridge_args& a, int which, int at) {
  if (rows <= 0) return std::nullopt;
  cols = std::max(cols, 0);
  if (cols > 0 && !p) return std::nullopt;
  if (a.strided & which)
    return tably_d_m::matrix_view<T>{reinterpret_cast<const T*>(p), rows, cols, a.strides[at],
                                     a.strides[at + 1]};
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
  for (int k = 0; k < f.n; ++k) (void)tably_d_m::flush_unit(f.unit[k]);  // kept as the unit's error
}

// The turns of a call's units (unit_turn): those of its output unit o, its
// message unit m and, when `with_e`, its error unit e, each once, taken in
// the order of their addresses and released when the call ends.  A unit
// reached by $U in the middle of a call is not among them: its lines take
// turns line by line.
class unit_turns {
 public:
  unit_turns(int32_t o, int32_t m, int32_t e, bool with_e) {
    using tably_d_m::unit_turn;
    word_lock* a = &unit_turn(o);
    word_lock* b = m == o ? a : &unit_turn(m);
    word_lock* c = !with_e || e == m ? b : e == o ? a : &unit_turn(e);
    const std::less<> before;
    if (before(b, a)) std::swap(a, b);
    if (before(c, b)) std::swap(b, c);
    if (before(b, a)) std::swap(a, b);
    t_[0] = a;
    if (b != a) t_[n_++] = b;
    if (c != b) t_[n_++] = c;
    for (int k = 0; k < n_; ++k) t_[k]->lock();
  }
  ~unit_turns() {
    for (int k = n_; k-- > 0;) t_[k]->unlock();
  }
  unit_turns(const unit_turns&) = delete;
  unit_turns& operator=(const unit_turns&) = delete;

 private:
  using word_lock = tably_d_m::word_lock;
  word_lock* t_[3];
  int n_ = 1;
};

// A report of a call through u (B1, B2), holding u's lock and the turns of
// u's units; its units are named in `later`.
void report_on_u(std::string_view text, std::initializer_list<int32_t> idat, stop& s,
                 units_to_flush& later) {
  const std::lock_guard<tably_d_m::word_lock> hold(u_lock);
  const unit_turns turns(u.ounit, u.munit, u.eunit, true);
  tably_d_m::set_ename(u, "calldtably");
  s = report(u, text, idat, "d");
  later = units_of(u);
}

// The end of a call that reached the slot: the public fields back in the C
// record, its units named in `later`.
void finish(dtably_ty& e, const tably_ty& slot, units_to_flush& later) {
  fields_out(e, slot);
  later = units_of(slot);
}

// The bridge's work with the call's thread lock held.  A report of the
// binding made through the caller's record (N, U, Z) passes `is_report`,
// which fences it from what is open on the record.  The stop, if the call
// stopped, is left in `s` (which comes in empty): a stop returned by value
// is copied whole after its parts were stored, which a call that does not
// stop should not wait for.  The units the caller is to flush are named in
// `later` (none when the call is refused).
void bridge_into(dtably_ty* e, const bridge_args& a, bool is_report, stop& s,
                 units_to_flush& later) {
  if (!TA || !SE) {
    report_on_u(
        "$E36Before any use of $Ptably(), you first must execute "
        "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
        {1}, s, later);
    return;
  }
  if (!e) return;
  const int32_t tn = e->cthread;
  if (tn >= maxthreads) {
    report_on_u(
        "$E36You must first increase maxctreads to account for maximum number of "
        "OpenMP threads in 'allocate_$P tably_interface (maxcstructs, maxcthreads).'",
        {2}, s, later);
    return;
  }
  // A negative thread number, or a slot that SE does not have (the record
  // was initialised past the slots, report G1 or G2): the call is refused.
  const int32_t ce = e->cstruct;
  if (tn < 0 || ce < 1 || ce > maxstructs) return;
  threadargs& ta = TA[tn];
  record_slot& rs = SE[ce - 1];
  const std::lock_guard<tably_d_m::word_lock> slot_hold(rs.m);
  tably_ty& slot = rs.rec;

  name_in(slot, *e);
  fields_in(slot, *e);
  const int slen = a.string ? std::max(a.slen, 0) : 0;
  const int plen = a.pt ? std::max(a.plen, 0) : 0;
  // The units the call writes to: where its lines go now and its messages;
  // its error unit, when that is another, if it prints a message (a text
  // with "$E", an open message, a report).  An input error met on the way
  // reaches an error unit not among them line by line.
  const bool errors = slot.eunit == slot.munit || slot.eunit == slot.ounit || is_report ||
                      slen > max_slen || plen > max_plen || slot.lentry == 2 || slot.lentry == 3 ||
                      std::string_view(a.string, static_cast<std::size_t>(slen)).find("$E") !=
                          std::string_view::npos;
  const unit_turns turns(slot.ounit, slot.munit, slot.eunit, errors);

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
  const tably_d_m::tably_data data{
      vector_view<int32_t>(a.ni, a.i),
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

bool call_bridge(dtably_ty* e, const bridge_args& a, bool is_report) {
  units_to_flush later;
  return run_locked(
      [&] { return std::unique_lock<tably_d_m::word_lock>(thread_lock(e ? e->cthread : 0)); },
      [&](stop& s) { bridge_into(e, a, is_report, s, later); }, [&] { flush_each(later); });
}

bool bridge_report(dtably_ty* e, std::string_view text, std::initializer_list<int> idat,
                   const char* ptext) {
  if (!ptext) ptext = " ";  // the insert text when none is given
  const bridge_args a{.string = text.data(),
                      .slen = static_cast<int>(text.size()),
                      .ni = static_cast<int>(idat.size()),
                      .i = idat.begin(),
                      .pt = ptext,
                      .plen = static_cast<int>(std::strlen(ptext))};
  return call_bridge(e, a, true);
}

}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void calldtably(dtably_ty* e, const char* string, int slen, int nd, const double* d,
                           int mda, int nda, const double* da, int nz, const double* z, int mza,
                           int nza, const double* za, int ni, const int* i, int mia, int nia,
                           const int* ia, int nx, const int* ix, const char* pt, int plen) {
  call_bridge(e, {.string = string,
                  .slen = slen,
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
                  .i = i,
                  .mia = mia,
                  .nia = nia,
                  .ia = ia,
                  .nx = nx,
                  .ix = ix,
                  .pt = pt,
                  .plen = plen});
}
