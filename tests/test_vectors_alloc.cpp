// Long vectors allocate nothing per element: the heap allocations of a call
// printing 10^6 reals, integers, complex numbers or sparse entries are no
// more than those of a call printing a thousand.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include <tably/tably.hpp>

#include "heap_count.hpp"
#include "support.hpp"

using tt::heap::allocations;

using namespace tably_d_m;

namespace {

long allocations_of(const char* text, const tably_data& d) {
  tably_ty e;
  e.line_len = 128;
  const long before = allocations.load();
  tably(e, text, d);
  return allocations.load() - before;
}

}  // namespace

TEST(VectorsAlloc, NoAllocationPerElement) {
  {  // the counter sees allocations at all
    const long before = allocations.load();
    std::vector<int> probe(1000, 1);
    volatile int sink = probe[999];
    (void)sink;
    ASSERT_GT(allocations.load(), before);
  }
  tt::null_units out({6});
  const std::size_t big = 1000000, small = 1000;
  std::vector<double> r(big);
  std::vector<int32_t> i(big);
  std::vector<std::complex<double>> z(big);
  for (std::size_t k = 0; k < big; ++k) {
    r[k] = (static_cast<double>(k) - 500000.5) / 7.0;
    i[k] = static_cast<int32_t>(k * 2654435761u);
    z[k] = {r[k], 1.0 / (1.0 + static_cast<double>(k))};
  }
  struct which {
    const char* text;
    tably_data big_d, small_d;
  };
  which cases[4] = {{"v:$V", {}, {}}, {"w:$W", {}, {}}, {"z:$ZV", {}, {}}, {"s:$S", {}, {}}};
  cases[0].big_d.rdat = std::span<const double>(r);
  cases[0].small_d.rdat = std::span<const double>(r).first(small);
  cases[1].big_d.idat = std::span<const int32_t>(i);
  cases[1].small_d.idat = std::span<const int32_t>(i).first(small);
  cases[2].big_d.zdat = std::span<const std::complex<double>>(z);
  cases[2].small_d.zdat = std::span<const std::complex<double>>(z).first(small);
  cases[3].big_d = {.idat = cases[1].big_d.idat, .rdat = cases[0].big_d.rdat};
  cases[3].small_d = {.idat = cases[1].small_d.idat, .rdat = cases[0].small_d.rdat};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    allocations_of(c.text, c.small_d);  // warm-up: stream buffers and the like
    const long small_count = allocations_of(c.text, c.small_d);
    const long big_count = allocations_of(c.text, c.big_d);
    EXPECT_LE(big_count, small_count);
  }
}
