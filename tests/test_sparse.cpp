// $S: index field from the whole idat, value field from the rest of rdat,
// the preamble repeated on every line, entries per line, and the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include <tably/tably.hpp>

using namespace tably_d_m;
using lines_t = std::vector<std::string>;

namespace {

// Index width 2, value field fixed of width 7 with 4 decimals with digits 4,
// entry width 13.
const std::vector<int32_t> rows = {3, 9, 23, 40};
const std::vector<double> vals = {7.46, 0.946, 1.78, -9.4};

}  // namespace

TEST(Sparse, IndexFieldValueFieldAndEntriesPerLine) {
  const tt::output_case cases[] = {
      {"short preamble, one line",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "Col 7:$S", .idat = rows, .rdat = vals},
       {"Col 7: ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800) (40,-9.4000)"}},
      {"at the start of a line: entries only",
       {.rec = {.line_len = 40, .fpprec = 4}, .text = "$S", .idat = rows, .rdat = vals},
       {" ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800)", " (40,-9.4000)"}},
      {"all zeros: fixed field of width 3, a negative zero without sign",
       {.rec = {.line_len = 75},
        .text = "$S",
        .idat = rows,
        .rdat = std::vector<double>{0, -0.0, 0, 0}},
       {" ( 3, 0.) ( 9, 0.) (23, 0.) (40, 0.)"}},
      {"zeros among positive values print by magnitude",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$S",
        .idat = rows,
        .rdat = std::vector<double>{0, -0.0, 1.5, 2.5}},
       {" ( 3,0.0) ( 9,0.0) (23,1.5) (40,2.5)"}},
      {"the text after $S starts a new line",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "c:$S end", .idat = rows, .rdat = vals},
       {"c: ( 3, 7.4600) ( 9, 0.9460) (23, 1.7800) (40,-9.4000)", " end"}},
      {"index width from the largest value, not the largest magnitude",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$S",
        .idat = std::vector<int32_t>{-40, 7},
        .rdat = std::vector<double>{1.5, 2.5}},
       {" (*,1.5) (7,2.5)"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}

TEST(Sparse, NothingToPrint) {
  // No pair left: no line, and the text before the directive is dropped.
  EXPECT_EQ(tt::run({.rec = {.line_len = 75},
                     .text = "abc$Sdef",
                     .idat = std::vector<int32_t>{},
                     .rdat = std::vector<double>{}}),
            (lines_t{"def"}));
  // An entry wider than the whole line: the pending text is emitted, no
  // entry is printed and nothing is reported.
  EXPECT_EQ(tt::run({.rec = {.line_len = 10}, .text = "Col:$S", .idat = rows, .rdat = vals}),
            (lines_t{"Col:"}));
  // At the start of a line there is nothing to emit: no empty line either.
  EXPECT_EQ(tt::run({.rec = {.line_len = 10}, .text = "$S", .idat = rows, .rdat = vals}),
            lines_t{});
}

TEST(Sparse, FaultsAreReportedAndNothingOfTheColumnIsPrinted) {
  const tt::report_case cases[] = {
      {"idat absent",
       {.rec = {.line_len = 75}, .text = "$S", .rdat = vals},
       {"$I used, but the call does not contain idat"}},
      {"rdat absent",
       {.rec = {.line_len = 75}, .text = "$S", .idat = rows},
       {"$R used, but the call does not contain rdat"}},
      {"sizes differ",
       {.rec = {.line_len = 75},
        .text = "Col:$S",
        .idat = rows,
        .rdat = std::vector<double>{1, 2, 3}},
       {"Sizes of idat and rdat are 4 and 3.", "They must be equal for sparse output."}},
  };
  for (const auto& tc : cases) {
    const lines_t got = tt::check_report(tc);
    // Nothing of the column was written.
    for (const auto& l : got) EXPECT_EQ(l.find(" ("), std::string::npos) << tc.name << ": " << l;
  }
}

// $S after a break mark: the part of the buffer after the mark stays as the
// preamble of every line, so it counts against the line length when the
// entries per line are worked out.  Counting only the entries gave lines of
// preamble plus a full line length of entries, past 250 characters at line
// length 210.
TEST(Sparse, EntriesAfterABreakMarkKeepToTheLineLength) {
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
    EXPECT_EQ(cap.lines(),
              (lines_t{"Col 7: first part of the text,", "abcdefg: ( 3, 7.4600) ( 9, 0.9460)",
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
    for (int k = 1; k <= 20; ++k)
      (k <= 10 ? first : second) += (k < 10 ? " ( " : " (") + std::to_string(k) + ",1.500)";
    EXPECT_EQ(cap.lines(), (lines_t{tt::rep('a', 100), first, second}));
  }
}
