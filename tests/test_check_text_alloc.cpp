// Checking a text allocates nothing, whatever the text: bad texts of every
// kind, long ones, headings.
#include <gtest/gtest.h>

#include "heap_count.hpp"
#include "tably/dtably.h"
#include "tably/tably.hpp"

#include <string>

namespace {

TEST(CheckTextAlloc, CheckingAnyTextAllocatesNothing) {
  std::string long_text;
  for (int k = 0; k < 2000; ++k) long_text += "x=$R $FF8.2$2G$N";
  long_text += "$H|4RN|6Rab|$q";
  const char* const texts[] = {"Value $q",      "$M$O|55$O$O",  "$H|4RN|3Rabcd|",
                               "$FF8",          "$ZFE10.3,xyz", "$G",
                               "$H|5R$I|8C$$|", "x$Yab$y",      long_text.c_str()};
  char detail[128];
  int position = 0;
  int found = 0;
  const long before = tt::heap::allocations.load();
  for (const char* t : texts) {
    found += tably_d_m::check_text(t).ierr != 0;
    found += dtably_check_text(t, &position, detail, static_cast<int>(sizeof detail)) != 0;
  }
  EXPECT_EQ(tt::heap::allocations.load() - before, 0);
  EXPECT_EQ(found, 2 * 7);  // all but the two good texts
}

}  // namespace
