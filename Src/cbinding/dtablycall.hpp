// Module dtablycall_m: the state the C binding keeps for the whole process
// (the report record, the record slots, the thread buffers and their
// counters), shared by set-up, the bridge and file control.  Not installed.
#pragma once

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "tably/dtably.h"
#include "tably/tably.hpp"

namespace dtablycall_m {

using tably_d_m::tably_ty;

inline constexpr int32_t max_slen = 4096;  // text copy of a thread buffer
inline constexpr int32_t max_plen = 80;    // insert-text copy of a thread buffer
inline constexpr int32_t max_flen = 128;   // longest file name
inline constexpr int32_t cinit_marker = 1234565;

// The argument buffer of one thread: copies of the texts and views of the
// caller's arrays (nothing numeric is copied).  Set afresh for every call.
struct threadargs {
  char c[max_slen];
  std::optional<std::span<const int32_t>> ip;
  std::optional<tably_d_m::matrix_view<int32_t>> iap;
  std::optional<std::span<const double>> dp;
  std::optional<tably_d_m::matrix_view<double>> dap;
  std::optional<std::span<const std::complex<double>>> zp;
  std::optional<tably_d_m::matrix_view<std::complex<double>>> zap;
  std::optional<std::span<const int32_t>> ixp;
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

// The lock of the bridge, shared by every thread.  Never destroyed: the
// program may end inside an engine call that holds it.
std::mutex& bridge_lock();

// One report: a call of the engine with `rec`, `text`, idat holding the
// error index and the data, and the insert text when given.
void report(tably_ty& rec, std::string_view text, std::initializer_list<int32_t> idat,
            std::optional<std::string_view> ptext = std::nullopt);
// The same through the record u, after writing `opname` into its name.
void report_u(std::string_view opname, std::string_view text, std::initializer_list<int32_t> idat,
              std::optional<std::string_view> ptext = std::nullopt);

}  // namespace dtablycall_m
