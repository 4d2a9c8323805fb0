// Matrix printing at its edges: empty matrices given without element
// storage, and the C interface passing such matrices and overlong texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;

namespace {

lines run(std::string_view text, const tably_data& d) {
  tt::capture cap;
  tably_ty e;
  e.line_len = 75;
  tably(e, text, d);
  return cap.lines();
}

// A matrix without rows (or, transposed, without columns) holds no element,
// so it needs no storage; it still prints its heading lines.
TEST(ReviewMatrix, EmptyMatrixWithoutStorageStillHasItsHeadings) {
  const std::string heading = "m:    Col 1 Col 2 Col 3 ";  // corner of 6, columns of 6
  struct {
    const char* text;
    int rows, cols;
    lines want;
  } cases[] = {
      {"m:$M", 0, 3, {heading}},
      {"m:$M$T", 3, 0, {heading}},
      {"m:$M", 3, 0, {"m:"}},  // no columns: only the pending text
      {"m:$M$T", 0, 3, {"m:"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.rows) + "x" + std::to_string(k.cols));
    EXPECT_EQ(run(k.text, {.imat = matrix_view<int32_t>{nullptr, k.rows, k.cols}}), k.want);
  }
}

}  // namespace
