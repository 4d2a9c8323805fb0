// Lines handed to a sink cost no allocation: thousands of calls that write
// to a sink unit, to units 0 and 6 with sinks, and to a unit that names no
// stream (its lines go to unit 0's sink) allocate nothing.
#include <gtest/gtest.h>

#include <tably/tably.hpp>

#include "heap_count.hpp"

using namespace tably_d_m;

namespace {

long lines = 0;
void count_line(void*, const char*, std::size_t) { ++lines; }

TEST(SinksAlloc, LinesToSinksAllocateNothing) {
  ASSERT_EQ(attach_unit_sink(6, count_line, nullptr), 0);
  ASSERT_EQ(attach_unit_sink(0, count_line, nullptr), 0);
  ASSERT_EQ(attach_unit_sink(7200, count_line, nullptr), 0);
  const double r[] = {1.25, -3.5, 1e-7};
  tably_ty to_sink, to_nothing, to_six;
  to_sink.munit = to_sink.eunit = 7200;
  to_nothing.munit = 7201;  // names no stream
  to_six.lstop = 9;
  auto calls = [&] {
    tably(to_sink, "x = $R, y = $R, z = $R$N", {.rdat = r});
    tably(to_nothing, "to no unit$N");
    tably(to_six, "$E34A message with a frame.");
  };
  calls();  // warm-up
  lines = 0;
  const long before = tt::heap::allocations.load();
  for (int k = 0; k < 5000; ++k) calls();
  EXPECT_EQ(tt::heap::allocations.load() - before, 0);
  EXPECT_EQ(lines, 5000 * 8);
  for (int32_t u : {6, 0, 7200}) detach_unit(u);
}

}  // namespace
