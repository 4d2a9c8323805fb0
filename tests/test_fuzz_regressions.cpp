// Faults found by the fuzz targets, each with the smallest input that showed
// it.  No line the engine writes may be longer than 250 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include "tably/tably.hpp"

using namespace tably_d_m;

namespace {

using lines = std::vector<std::string>;

// $S after a break mark: the part of the buffer after the mark stays as the
// preamble of every line, so it counts against the line length when the
// entries per line are worked out.  Counting only the entries gave lines of
// preamble plus a full line length of entries, past 250 characters at line
// length 210.
TEST(FuzzRegression, SparseEntriesAfterABreakMarkKeepToTheLineLength) {
  const int32_t idat[] = {3, 9, 23, 40};
  const double rdat[] = {7.46, 0.946, 1.78, -9.4};
  const tably_data d{.idat = std::span<const int32_t>(idat), .rdat = std::span<const double>(rdat)};
  {
    tt::capture cap;
    tably_ty e;
    // Entries of 13 (index width 2, fixed field of 7 with 4 decimals); the
    // 38 characters in the buffer leave no room, so the part before the mark
    // is written and "abcdefg:" heads each line of two entries.
    tably(e, "$D4$L40Col 7: first part of the text,$Habcdefg:$S", d);
    EXPECT_EQ(cap.lines(), (lines{"Col 7: first part of the text,", "abcdefg: ( 3, 7.4600) ( 9, 0.9460)",
                                  "abcdefg: (23, 1.7800) (40,-9.4000)"}));
  }
  {
    // Twenty entries of 11 (" ( 1,1.500)") after a 100-character preamble at
    // line length 210: ten a line.
    int32_t idx[20];
    double val[20];
    for (int k = 0; k < 20; ++k) {
      idx[k] = k + 1;
      val[k] = 1.5;
    }
    tt::capture cap;
    tably_ty e;
    tably(e, "$D4$L210" + tt::rep('a', 100) + "$H" + tt::rep('b', 100) + "$S",
          {.idat = std::span<const int32_t>(idx), .rdat = std::span<const double>(val)});
    std::string first = tt::rep('b', 100), second = tt::rep('b', 100);
    for (int k = 1; k <= 20; ++k) (k <= 10 ? first : second) += (k < 10 ? " ( " : " (") + std::to_string(k) + ",1.500)";
    EXPECT_EQ(cap.lines(), (lines{tt::rep('a', 100), first, second}));
  }
}

// A heading column whose text holds directives that write lines of their own
// ($V, $A): a section emitted on the way moved the column's start before
// the buffer, and laying the column out read and wrote outside it (seen
// under AddressSanitizer).  The heading stays within the buffer and the
// record works on afterwards.
TEST(FuzzRegression, HeadingColumnWithLineWritingDirectivesStaysInTheBuffer) {
  const double rdat[] = {1.5, -2.25, 3.0};
  const double rmat[] = {1, 2, 3, 4};
  const int32_t ix[] = {1};
  tt::capture cap;
  tably_ty e;
  tably(e, "$H|RI|CE|C$Vabcdef$y$A|",
        {.rdat = std::span<const double>(rdat), .rmat = matrix_view<double>{rmat, 2, 2},
         .ix = std::span<const int32_t>(ix)});
  tably(e, "$B");
  for (const std::string& l : cap.lines()) EXPECT_LE(l.size(), 250u);
  tably(e, "after the table$N");
  const lines out = cap.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "after the table");
  EXPECT_EQ(e.lentry, 1);
}

}  // namespace
