// Vectors and sparse columns after the scalar directives of the same text:
// the data cursors they share, the labels that count every element consumed
// before, and pending text built by $X.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tably/tably.hpp>
#include "support.hpp"

using namespace tably_d_m;
using lines_t = std::vector<std::string>;

namespace {

const std::vector<int32_t> idat16 = {0, 0,   17, -17, 8922, -8922, 7,  123,
                                     5, -12, 16, -26, 13,   267,   48, 9};
const std::vector<int32_t> rows = {3, 9, 23, 40};
const std::vector<double> vals = {7.46, 0.946, 1.78, -9.4};

}  // namespace

TEST(VectorsMixed, CursorsSharedWithScalars) {
  const std::string pre = "preamble+short line. Col 7:";
  const tt::output_case cases[] = {
      {"labels count every element consumed before the vector",
       {.rec = {.line_len = 75}, .text = "$I$I$N$W$O10", .idat = idat16},
       {"00", "12:    17   -17  8922 -8922     7   123     5   -12    16   -26    13   267",
        "24:    48     9"}},
      {"$V after $R finds rdat used up",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "x=$R $V more",
        .rdat = std::vector<double>{1.5}},
       {"x=1.5 Vector is empty.", " more"}},
      {"$V prints only what $R left",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$R$N$V",
        .rdat = std::vector<double>{1.5, -2.5, 3.5}},
       {"1.5", "2: -2.5  3.5"}},
      {"sparse column at line length 50 with a long preamble",
       {.rec = {.line_len = 50, .fpprec = 4},
        .text = "Best to put $$N before what you want at start of a line, Strange things happen "
                "with long "
                "preamble+short line. Col $X:$S",
        .idat = rows,
        .rdat = vals,
        .ix = std::vector<int32_t>{7}},
       {"Best to put $N before what you want at start of a",
        "line, Strange things happen with long", pre + " ( 3, 7.4600)", pre + " ( 9, 0.9460)",
        pre + " (23, 1.7800)", pre + " (40,-9.4000)"}},
      {"an index consumed earlier shifts the pairs",
       {.rec = {.line_len = 75, .fpprec = 4}, .text = "$I$S", .idat = rows, .rdat = vals},
       {"3 ( 9, 7.4600) (23, 0.9460) (40, 1.7800)"}},
      {"a value consumed earlier: the value field covers the rest only",
       {.rec = {.line_len = 75, .fpprec = 2},
        .text = "$R$S",
        .idat = rows,
        .rdat = std::vector<double>{-100, 1.5, 2.5, 3.5}},
       {"-100. ( 3,1.5) ( 9,2.5) (23,3.5)"}},
      // $2FI4 prints 123456 as asterisks and -7; $J prints 8; $R 3.14 (16
      // characters so far).  $V takes the two reals left: a three-digit
      // exponent gives a scientific field of 8, element width 9, labels
      // "0:".."2:" of width 2; the grid column after 16 is 20, one element
      // fits up to 30; the next line is labelled with cursor 2 + start 0.
      {"user formats, $J, $R and $V sharing the cursors",
       {.rec = {.line_len = 30},
        .text = "$D3$2FI4$J$R$V$O0",
        .idat = std::vector<int32_t>{123456, -7, 8},
        .rdat = std::vector<double>{3.14159, 2.5, 1e-300}},
       {"****  -7   83.14     2.50E+00", "2: 1.00-300"}},
      {"one array used up: no pair left, the pending text is dropped",
       {.rec = {.line_len = 75}, .text = "$I,$I,$I,$I$Nabc$S", .idat = rows, .rdat = vals},
       {"3,9,23,40"}},
  };
  for (const auto& tc : cases) tt::check(tc);
}
