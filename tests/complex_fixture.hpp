// Shared fixture of the complex-output tests: a record with a line length
// and a digits setting, zdat present or absent, the lines of unit 6.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include <tably/tably.hpp>

using namespace tably_d_m;
using lines_t = std::vector<std::string>;
using tt::contains_in_order;
using tt::join;
using cplx = std::complex<double>;

namespace complex_fixture {

struct input {
  int line_len = 75;
  int digits = 16;  // fpprec, so kdf from the first call on
  std::string text;
  std::optional<std::vector<cplx>> z;
};

lines_t run(const input& in, int lstop = 3) {
  tt::capture cap;
  tably_ty e;
  e.line_len = in.line_len;
  e.fpprec = in.digits;
  e.lstop = lstop;
  tably_data d;
  if (in.z) d.zdat = std::span<const cplx>(*in.z);
  tably(e, in.text, d);
  return cap.lines();
}

struct out_case {
  const char* name;
  input in;
  lines_t want;
};

void check(const out_case& tc) {
  SCOPED_TRACE(tc.name);
  const lines_t got = run(tc.in);
  EXPECT_EQ(got, tc.want) << join(got);
}

}  // namespace complex_fixture
