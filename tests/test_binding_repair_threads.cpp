// Records that were never initialised, first used by 64 threads at once:
// each repair (its defaults, its slot, report N) runs under the bridge's
// lock, so every record gets a slot of its own.  Meant for ThreadSanitizer
// as well as release builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "test_binding.hpp"

namespace {

constexpr int nthreads = 64;
constexpr int rounds = 20;

struct counted {
  std::atomic<int> lines{0};
};

void count(void* user, const char*, std::size_t) {
  static_cast<counted*>(user)->lines.fetch_add(1);
}

TEST(BindingRepairThreads, ConcurrentFirstCallsGetDistinctSlots) {
  allocate_dtably_interface(nthreads * rounds, 1);
  counted out;
  ASSERT_EQ(tably_d_m::attach_unit_sink(6, count, &out), 0);
  std::set<int32_t> slots;
  for (int round = 0; round < rounds; ++round) {
    std::vector<dtably_ty> e(nthreads);
    std::memset(e.data(), 0, e.size() * sizeof(dtably_ty));
    tt::in_threads(nthreads, [&](int t) { dtably(&e[t], "The call's own line.", 0); });
    for (const auto& r : e) {
      EXPECT_EQ(r.cinit, 1234565);
      EXPECT_STREQ(r.ename, "dtably");
      EXPECT_EQ(r.errcnt, 1);  // report N
      EXPECT_TRUE(r.cstruct >= 1 && r.cstruct <= nthreads * rounds) << r.cstruct;
      EXPECT_TRUE(slots.insert(r.cstruct).second) << "slot " << r.cstruct << " handed out twice";
    }
  }
  tably_d_m::detach_unit(6);
  // Report N is 8 lines (empty line, rule, header, three body lines, rule,
  // empty line), then the call's own line.
  EXPECT_EQ(out.lines.load(), nthreads * rounds * 9);
  deallocate_dtably_interface();
}

}  // namespace
