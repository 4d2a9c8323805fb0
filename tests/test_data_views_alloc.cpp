// Data viewed where it lives allocates nothing: a call that prints a vector
// or a matrix of any element type, through any view, makes no heap call
// (every allocation of this program is counted, heap_count.hpp).
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <tably/dtably.h>
#include <tably/tably.hpp>

#include "heap_count.hpp"
#include "support.hpp"

using tt::heap::allocations;

using namespace tably_d_m;

namespace {

// Counts the allocations of one call, after a first line has set the stream
// up.
long allocations_of(std::string_view text, const tably_data& d) {
  tt::null_units null({6});
  tably_ty e;
  e.lstop = 9;
  tably(e, "warm up");
  const long before = allocations.load();
  tably(e, text, d);
  return allocations.load() - before;
}

TEST(DataViewsAlloc, NoHeapCallForAnyView) {
  constexpr int32_t n = 300;
  std::vector<int8_t> i8(n * n);
  std::vector<uint16_t> u16(n * n);
  std::vector<int64_t> i64(n * n);
  std::vector<uint64_t> u64(n * n);
  std::vector<float> f(n * n);
  std::vector<double> d(n * n);
  std::vector<std::complex<float>> zf(n * n);
  for (std::size_t k = 0; k < d.size(); ++k) {
    i8[k] = static_cast<int8_t>(k % 255 - 127);
    u16[k] = static_cast<uint16_t>(k * 37);
    i64[k] =
        static_cast<int64_t>(uint64_t{k} * 0xD1B54A32D192ED03u);  // every magnitude, both signs
    u64[k] = uint64_t{k} * 0x9E3779B97F4A7C15u;
    d[k] = static_cast<double>(k % 977) / 7.0 - 50.0;
    f[k] = static_cast<float>(d[k]);
    zf[k] = {f[k], -f[k] / 3};
  }
  const struct {
    const char* text;
    tably_data data;
  } cases[] = {
      {"$W", {.idat = i8}},
      {"$I $FI7$J$W", {.idat = strided(u16.data() + n - 1, n, -1)}},
      {"$QZV", {.idat = strided(u64.data(), n, n)}},
      {"$V", {.rdat = f}},
      {"$R$V", {.rdat = strided(d.data(), n, n + 1)}},
      {"$ZV", {.zdat = strided(zf.data(), n, 3)}},
      {"$S", {.idat = std::span<const int64_t>(i64).first(n), .rdat = strided(f.data(), n, 2)}},
      {"$M", {.imat = row_major(i8.data(), n, n)}},
      {"$M$T", {.imat = column_major(i64.data(), n / 2, n, n)}},
      {"$M", {.imat = matrix_view<uint64_t>{u64.data() + n - 1, n, n, -1, n}}},
      {"$A", {.rmat = row_major(d.data(), n, n)}},
      {"$A$T", {.rmat = row_major(f.data(), n, n / 2, n)}},
      {"$ZA", {.zmat = row_major(zf.data(), n, n)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(allocations_of(c.text, c.data), 0);
  }
}

// The same for the strided groups of the C interface.
TEST(DataViewsAlloc, NoHeapCallForCStridedGroups) {
  static const bool ready = [] {
    allocate_dtably_interface(2, 1);
    return true;
  }();
  (void)ready;
  constexpr int n = 200;
  std::vector<double> d(2 * n * n);
  std::vector<int> i(n * n);
  for (std::size_t k = 0; k < i.size(); ++k) {
    i[k] = static_cast<int>(k % 1999) - 999;
    d[2 * k] = i[k] / 8.0;
    d[2 * k + 1] = -i[k] / 16.0;
  }
  tt::null_units null({6});
  dtably_ty e;
  get_dtably_defaults(&e);
  dtably(&e, "warm up", 0);
  const long before = allocations.load();
  dtably(&e, "$A", m_rmat_strided, n, n, n, 1, d.data(), 0);
  dtably(&e, "$ZA", m_zmat_strided, n, n, n, 1, d.data(), 0);
  dtably(&e, "$M$T", m_imat_strided, n / 2, n, 1, n, i.data(), 0);
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
