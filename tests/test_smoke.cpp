/*
 * Checks that a default record's text reaches the captured output.
 */
#include <gtest/gtest.h>

#include "support.hpp"
#include <tably/tably.hpp>

using namespace tably_d_m;

// Without $N, the call's end still writes the line.
TEST(Smoke, PlainTextReachesUnit6) {
  tt::capture cap;
  tably_ty e;
  tably(e, "hello");
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"hello"});
}
