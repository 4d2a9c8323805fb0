// Printing a large matrix allocates nothing: every allocation of this
// program is counted (heap_count.hpp).
#include <gtest/gtest.h>

#include <vector>

#include <tably/tably.hpp>

#include "heap_count.hpp"
#include "support.hpp"

using tt::heap::allocations;

using namespace tably_d_m;

namespace {

constexpr int32_t big = 1000;

// Counts the allocations of one call that prints a 1000 x 1000 matrix to a
// null stream, after a first line has set the stream up.
long allocations_of(std::string_view text, const tably_data& d) {
  tt::null_units null({6});
  tably_ty e;
  tably(e, "warm up");
  const long before = allocations.load();
  tably(e, text, d);
  return allocations.load() - before;
}

TEST(MatrixAlloc, TheCounterSeesAllocations) {
  long before = allocations.load();
  std::vector<int>* volatile p = new std::vector<int>(10);  // volatile: the pair cannot be left out
  delete p;
  EXPECT_EQ(allocations.load() - before, 2);
}

TEST(MatrixAlloc, RealMatrixOfAMillionElements) {
  std::vector<double> v(static_cast<std::size_t>(big) * big);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>(k % 977) / 7.0 - 50.0;
  tably_data d{.rmat = matrix_view<double>{v.data(), big, big}};
  EXPECT_EQ(allocations_of("Big real matrix:$A", d), 0);
  EXPECT_EQ(allocations_of("Big real matrix, transposed:$A$T$O-5<1C$O 3abcdef$O", d), 0);
}

TEST(MatrixAlloc, IntegerMatrixOfAMillionElements) {
  std::vector<int32_t> v(static_cast<std::size_t>(big) * big);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<int32_t>(k % 20011) - 10000;
  tably_data d{.imat = matrix_view<int32_t>{v.data(), big, big}};
  EXPECT_EQ(allocations_of("Big integer matrix:$M", d), 0);
}

}  // namespace
