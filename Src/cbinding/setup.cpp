// The binding's module state, its locks and its set-up: allocation and
// release of the record slots and thread buffers, and the defaults of a C
// record.  Each set-up operation holds every thread lock, so that set-up in
// one thread cannot disturb calls in another (and two records initialised
// at once get distinct slots); they still belong in the single-threaded
// parts of a program.
#include <cstring>
#include <new>

#include "cbinding/dtablycall.hpp"
#include "engine/store.hpp"

namespace dtablycall_m {

tably_ty u;
record_slot* SE = nullptr;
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

// The static locks: constant-initialised and trivially destroyed, so that
// taking one for the first time cannot fail and the program may end while
// one is held.
constinit padded_lock thread_lock_array[thread_locks];
constinit tably_d_m::word_lock u_lock;

exclusive::exclusive() {
  for (padded_lock& l : thread_lock_array) l.m.lock();
}

exclusive::~exclusive() {
  for (int32_t k = thread_locks; k-- > 0;) thread_lock_array[k].m.unlock();
}

stop report(tably_ty& rec, std::string_view text, std::initializer_list<int32_t> idat,
            std::optional<std::string_view> ptext) {
  tably_d_m::tably_data d;
  d.idat = std::span<const int32_t>(idat.begin(), idat.size());
  d.ptext = ptext;
  return fenced(rec, report_stops(rec, text), [&] { tably_d_m::tably_stoppable(rec, text, d); });
}

namespace {
// A report of an exclusive operation through u, named after the operation.
stop report_u(std::string_view opname, std::string_view text, std::initializer_list<int32_t> idat,
              std::optional<std::string_view> ptext = std::nullopt) {
  tably_d_m::set_ename(u, opname);
  return report(u, text, idat, ptext);
}
}  // namespace

stop defaults_locked(dtably_ty* s) {
  if (!TA || !SE)
    if (stop st = report_u("get_dtably_defaults",
                           "$E36Before any call you first must execute "
                           "'allocate_$Ptably_interface(maxcstructs, maxcthreads).'",
                           {5}, "d"))
      return st;
  if (!s) return std::nullopt;
  const tably_ty defaults;
  for (const public_field& f : public_fields) s->*f.c = defaults.*f.e;
  s->cinit = cinit_marker;
  s->cthread = 0;
  std::memcpy(s->ename, "Undefined", 10);
  ++cindex;
  s->cstruct = cindex;
  if (cindex > maxstructs)
    return report_u("get_dtably_defaults",
                    "$E36The number $I of different copies of structure $Ptably_ty available to "
                    "use is restricted to $I.  Need to increase value maxcstructs to the number "
                    "used in C applications.$N",
                    {6, cindex, maxstructs}, "d");
  return std::nullopt;
}

}  // namespace dtablycall_m

using namespace dtablycall_m;

extern "C" void allocate_dtably_interface(int maxcstructs, int maxcthreads) {
  locked([&]() -> stop {
    tably_d_m::set_ename(u, "allocate_dtably_interface");
    // An array that exists already stays as it is, and so does its count.
    threadargs* ta = TA ? nullptr : create<threadargs>(maxcthreads);
    if (ta) {
      TA = ta;
      maxthreads = maxcthreads;
    } else if (stop st = report(u,
                                "$E36Allocation of array TA(:) for threaded arguments failed.  "
                                "Possible cause: array already allocated.  STAT=$I",
                                {11, stat_failed})) {
      return st;
    }
    record_slot* se = SE ? nullptr : create<record_slot>(maxcstructs);
    if (se) {
      SE = se;
      maxstructs = maxcstructs;
      return std::nullopt;
    }
    return report(u,
                  "$E36Allocation of array SE(:) for storing interface copies of $Ptably_ty "
                  "failed. Possible cause: array already allocated.  STAT=$I",
                  {12, stat_failed}, "d");
  });
}

extern "C" void deallocate_dtably_interface(void) {
  locked([&]() -> stop {
    tably_d_m::set_ename(u, "deallocate_dtably_interface");
    maxthreads = 1;
    if (TA) {
      delete[] TA;
      TA = nullptr;
    } else if (stop st = report(u,
                                "$E36Deallocation of array TA(:) for threaded arguments failed. "
                                "Possible cause: array was not allocated.  STAT=$I",
                                {13, stat_absent})) {
      return st;
    }
    // Slots left inside wide tables give their stores back to the pool.
    for (int32_t k = 0; SE && k < maxstructs; ++k)
      tably_d_m::release_store(SE[k].rec.sunit, &SE[k].rec);
    maxstructs = 0;
    if (SE) {
      delete[] SE;
      SE = nullptr;
      return std::nullopt;
    }
    return report(u,
                  "$E36Deallocation of array SE(:) for storing interface copies of $Ptably_ty "
                  "failed. Possible cause: array was not allocated.  STAT=$I",
                  {14, stat_absent}, "d");
  });
}

extern "C" void get_dtably_defaults(dtably_ty* s) {
  locked([&] { return defaults_locked(s); });
}
