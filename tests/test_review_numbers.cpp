// Number directives at the edges: extreme and non-finite values in the
// automatic fields, user formats, $V and $ZR next to each other in one text,
// and a bit string that is continued right at the line length.  Each
// expected line is worked out from the field rules and the format choice.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support.hpp"
#include <tably/tably.hpp>

using namespace tably_d_m;
using lines_t = std::vector<std::string>;

namespace {

struct input {
  int line_len = 75;
  std::string text;
  std::optional<std::vector<int32_t>> i;
  std::optional<std::vector<double>> r;
  std::optional<std::vector<std::complex<double>>> z;
  std::optional<std::vector<int32_t>> ix;
};

lines_t run(const input& in) {
  tt::capture cap;
  tably_ty e;
  e.line_len = in.line_len;
  tably_data d;
  if (in.i) d.idat = std::span<const int32_t>(*in.i);
  if (in.r) d.rdat = std::span<const double>(*in.r);
  if (in.z) d.zdat = std::span<const std::complex<double>>(*in.z);
  if (in.ix) d.ix = std::span<const int32_t>(*in.ix);
  tably(e, in.text, d);
  return cap.lines();
}

const double inf = std::numeric_limits<double>::infinity();
const double nan_v = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ReviewNumbers, EdgeValuesAndCursors) {
  struct review_case {
    const char* name;
    input in;
    lines_t want;
  };
  const std::string pre66(66, 'p');
  const review_case cases[] = {
      // 5e-324: decade -324, fraction 0.69, so a scientific field of
      // 4 + 4 + 1 characters with a three-digit exponent; 99.95 with 3
      // decimals: log10 + 0.0005 passes 2, three integer positions; 9.5 with
      // one digit: the close call gives fixed w 3, d 0 and the tie goes to
      // the even 10; 0.95 with one digit: fixed w 3, d 1 (the stored value
      // lies below 0.95); with two digits fixed w 3, d 2 drops the "0";
      // a negative zero is "0."; 1e16 needs a two-digit exponent.
      {"extreme scalars",
       {75, "$D4$R $D-3$R $D1$R $R $D2$R $D-2$R $D4$R$N", {},
        std::vector<double>{5e-324, 99.95, 9.5, 0.95, 0.95, -0.0, 1e16}, {}, {}},
       {"4.941-324  99.950 10. 0.9 .95 0. 1.000E+16"}},
      // An infinity is sized as the largest double (scientific, 9 wide with
      // the sign position) and prints "Infinity" in it; the NaN-free
      // neighbours share the field.
      {"vector holding an infinity",
       {75, "$D3x:$V", {}, std::vector<double>{1, inf, -2}, {}, {}},
       {"x:  1.00E+00  Infinity -2.00E+00"}},
      // Each part of $ZR on its own: +Inf in a scientific field of 9,
      // -Inf in one of 10; a NaN part is "NaN".
      {"complex parts that are not finite",
       {75, "$D4$ZR $ZR$N", {}, {},
        std::vector<std::complex<double>>{{inf, -inf}, {nan_v, 0.0}}, {}},
       {"( Infinity, -Infinity) (NaN,0.)"}},
      // $2FI4 prints 123456 as asterisks and -7; $J prints 8; $R 3.14 (16
      // characters so far).  $V takes the two reals left: a three-digit
      // exponent gives a scientific field of 8, element width 9, labels
      // "0:".."2:" of width 2; the grid column after 16 is 20, one element
      // fits up to 30; the next line is labelled with cursor 2 + start 0.
      {"user formats, $J, $R and $V sharing the cursors",
       {30, "$D3$2FI4$J$R$V$O0", std::vector<int32_t>{123456, -7, 8},
        std::vector<double>{3.14159, 2.5, 1e-300}, {}, {}},
       {"****  -7   83.14     2.50E+00", "2: 1.00-300"}},
      // 44 bits in octal (15 digits, first group 20 bits = 7 digits) after 66
      // characters: the indentation ((66 + 2) + 2 + 20) mod 9 - 1 is -1, so
      // the first group ends at column 75, the line is continued with " &"
      // and the next line holds "&" and the group blank only.
      {"octal string continued at the line length",
       {75, pre66 + "$QOI$N", std::vector<int32_t>{7645, 1861152494}, {}, {},
        std::vector<int32_t>{-45}},
       {pre66 + "O\"3567356 &", "& 73567356\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.in), c.want) << c.name;
}
