// Single numbers in a text: $I, $R, $X, the digits setting $D, the user
// formats $F with $G and $J, their input errors, and the limits of the line
// buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <tably/tably.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using tt::rep;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan_v = std::numeric_limits<double>::quiet_NaN();

// The arrays of a case; its text stands beside them.
using data = tt::input;

data I(std::vector<int32_t> v) { return {.idat = std::move(v)}; }
data R(std::vector<double> v) { return {.rdat = std::move(v)}; }

struct line_case {
  const char* name;
  std::string text;
  data d;
  std::string want;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class OneLine : public ::testing::TestWithParam<line_case> {};

TEST_P(OneLine, PrintsExactText) {
  const auto& p = GetParam();
  EXPECT_EQ(tt::run({}, p.text, p.d.view()), lines{p.want}) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Reals, OneLine,
    ::testing::Values(
        line_case{"zeros, NaN and infinities", "$R|$R|$R|$R|$R", R({0.0, -0.0, nan_v, -inf, inf}),
                  "0.|0.|NaN|-Inf|Inf"},
        line_case{"no separator is added", "x=$D4$R", R({3.14159}), "x=3.142"},
        line_case{"four digits", "$D4$R $R $R $R", R({-9.4, 1e12, 123456.0, 0.001}),
                  "-9.400 1.000E+12 1.235E+5 1.000E-3"},
        line_case{"five digits", "$D5$R $R", R({0.9375, 0.0625}), ".93750 .062500"},
        line_case{"close calls", "$D4$R|$R|$R|$R|$R",
                  R({9.994, 9.9996, 0.99994999, 0.999999999999999, 9.99949999}),
                  "9.994|10.000|0.9999|1.0000| 9.999"},
        line_case{"an exact power of ten below 1", "$D4$R|$R", R({0.1, 0.2}), "0.10000|.2000"},
        line_case{"digits after the point", "$D-2$R|$D0$R|$R|$D-3$R|$R",
                  R({3.14159, 3.0, 3.7, 0.05, 0.5}), "3.14|3.| 4.|.050|0.500"},
        line_case{"$D alone restores the default", "$D4$R|$D$R", R({3.14159, 3.14159}),
                  "3.142|3.141590000000000"},
        line_case{"$D- with no digits restores the default", "$D4$D-$R", R({3.0}),
                  "3.000000000000000"},
        line_case{"$D-0 asks for no digits after the point", "$D-0$R", R({3.0}), "3."},
        line_case{"$D above 16 is 16", "$D40$R", R({3.14159}), "3.141590000000000"},
        line_case{"sixteen digits of 1e-20", "$R", R({1e-20}), "9.999999999999999E-21"},
        line_case{"six values, eight digits", "$D8$R|$R|$R|$R|$R|$R",
                  R({0.0, -0.0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789}),
                  "0.|0.|17.123457|-.17123457|4.1234568E+6|3.1234568E-4"},
        line_case{"six values, four after the point", "$D-4$R|$R|$R|$R|$R|$R",
                  R({0.0, -0.0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789}),
                  "0.|0.|17.1235|-0.1712|4123456.7890|.0003"},
        line_case{"six values, user format and five $G", "$FF8.4$G$G$G$G$G",
                  R({0.0, -0.0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789}),
                  "  0.0000  0.0000 17.1235 -0.1712********  0.0003"},
        // 5e-324: decade -324, fraction 0.69, so a scientific field of
        // 4 + 4 + 1 characters with a three-digit exponent; 99.95 with 3
        // decimals: log10 + 0.0005 passes 2, three integer positions; 9.5 with
        // one digit: the close call gives fixed w 3, d 0 and the tie goes to
        // the even 10; 0.95 with one digit: fixed w 3, d 1 (the stored value
        // lies below 0.95); with two digits fixed w 3, d 2 drops the "0";
        // a negative zero is "0."; 1e16 needs a two-digit exponent.
        line_case{"extreme values: the smallest double, ties, negative zero",
                  "$D4$R $D-3$R $D1$R $R $D2$R $D-2$R $D4$R$N",
                  R({5e-324, 99.95, 9.5, 0.95, 0.95, -0.0, 1e16}),
                  "4.941-324  99.950 10. 0.9 .95 0. 1.000E+16"}));

INSTANTIATE_TEST_SUITE_P(
    Integers, OneLine,
    ::testing::Values(
        line_case{"narrowest fields", "$I|$I|$I", I({0, -17, 8922}), "0|-17|8922"},
        line_case{"32-bit extremes", "$I|$I",
                  I({std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}),
                  "-2147483648|2147483647"},
        line_case{"ix by index", "$X|$X2|$X0|$X-3|$X3", data{.ix = std::vector<int32_t>{5, -6, 70}},
                  "5|-6|5|5|70"},
        line_case{"$X moves no cursor", "$I$X$I",
                  data{.idat = std::vector<int32_t>{1, 2}, .ix = std::vector<int32_t>{9}}, "192"},
        line_case{"ix extremes", "$X|$X2|$X3",
                  data{.ix = std::vector<int32_t>{0, std::numeric_limits<int32_t>::min(), 12}},
                  "0|-2147483648|12"}));

INSTANTIATE_TEST_SUITE_P(
    UserFormats, OneLine,
    ::testing::Values(
        line_case{"integer formats and a count", "$FI5$2FI3", I({7, 123, 5}), "    7123  5"},
        line_case{"at least m digits", "$FI5.3|$FI4.2|$FI2.", I({7, -3, 4}), "  007| -03| 4"},
        line_case{"integer too wide", "$FI2|$J", I({123, -9}), "**|-9"},
        line_case{"$J with a count", "$FI4$2J|$J", I({1, 2, 3, 4}), "   1   2   3|   4"},
        line_case{"the text resumes after the spec", "$FF8.4 r2|$FI3x",
                  data{.idat = std::vector<int32_t>{7}, .rdat = std::vector<double>{1.5}},
                  "  1.5000 r2|  7x"},
        line_case{"scientific", "$FE10.3|$FE9.0|$FE8.1", R({-7.3, 1e5, 1.5e-100}),
                  "-7.300E+00|   1.E+05| 1.5-100"},
        line_case{"$FD with four digits", "$D4$FD", R({123.456}), "  1.2346E+02"},
        line_case{"$FD with the default digits", "$FD", R({-1.0 / 3.0}),
                  " -3.3333333333333331E-01"},
        line_case{"$FD with digits after the point uses one digit", "$D-2$FD|$D0$FD",
                  R({123.456, -0.5}), "  1.2E+02| -5.0E-01"},
        line_case{"fixed with no decimals written", "$FF4.|$G", R({2.5, -0.0}), "  2.|  0."},
        line_case{"$G with a count and the sign of zeros", "$FF6.2$3G", R({1, -2, -0.0, 4}),
                  "  1.00 -2.00  0.00  4.00"},
        line_case{"$G keeps the last real format", "$FF5.1$FE9.2$G", R({1, 2, 3}),
                  "  1.0 2.00E+00 3.00E+00"},
        line_case{"a count of 0 prints nothing", "a$0FF5.1b$G", R({1.25}), "ab  1.2"},
        line_case{"non-finite values in user fields", "$FF9.2$3G", R({nan_v, inf, -inf, 1.0}),
                  "      NaN Infinity-Infinity     1.00"}));

}  // namespace

// The default and the resets of the digits setting: a $D lasts into later
// calls until $B; fpprec is what $D alone restores.
TEST(DigitsSetting, LastsUntilBAndFollowsFpprec) {
  tt::capture cap;
  tably_ty e;
  e.fpprec = 6;
  const double pi[] = {3.14159265};
  tably_data d;
  d.rdat = std::span<const double>(pi);
  tably(e, "$R", d);
  tably(e, "$D4", d);
  tably(e, "$R", d);
  tably(e, "$R$B", d);
  tably(e, "$R", d);
  const double pi2[] = {3.14159265, 3.14159265};
  d.rdat = std::span<const double>(pi2);
  tably(e, "$D4$R|$D$R", d);
  EXPECT_EQ(cap.lines(), (lines{"3.14159", "3.142", "3.142", "3.14159", "3.142|3.14159"}));
}

// A user format serves only the rest of its own call.
TEST(UserFormats, DoNotOutliveTheCall) {
  tt::capture cap;
  tably_ty e;
  e.lstop = 4;
  const double r[] = {1.0};
  const int32_t i[] = {5};
  tably_data d;
  d.rdat = std::span<const double>(r);
  d.idat = std::span<const int32_t>(i);
  tably(e, "$FF5.1$FI3", d);
  tably(e, unchecked("$G"), d);
  tably(e, unchecked("$J"), d);
  lines out = cap.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "  1.0  5");
  int g = 0, j = 0;
  for (const auto& l : out) {
    if (l == "G used with no format defined") ++g;
    if (l == "J used with no format defined") ++j;
  }
  EXPECT_EQ(g, 1);
  EXPECT_EQ(j, 1);
}

// A user field that would pass the line length starts a new line; an
// automatic field is placed and the line broken afterwards.
TEST(LineLength, UserFieldsStartANewLineAutomaticFieldsDoNot) {
  const std::string head = rep('a', 30) + " bbbbbb";  // 37 characters
  EXPECT_EQ(tt::run({.line_len = 40}, head + "$D4$R", R({3.14159}).view()),
            (lines{rep('a', 30), "bbbbbb3.142"}));
  EXPECT_EQ(tt::run({.line_len = 40}, head + "$FF5.3", R({3.14159}).view()),
            (lines{head, "3.142"}));
  EXPECT_EQ(tt::run({.line_len = 40}, head + "$FI5", I({42}).view()), (lines{head, "   42"}));
  // A field exactly up to the line length stays on the line.
  EXPECT_EQ(tt::run({.line_len = 40}, head + "$FI3", I({42}).view()), (lines{head + " 42"}));
  // Several fields: each one that would pass starts a line.
  EXPECT_EQ(tt::run({.line_len = 40}, "$FI15$4J", I({1, 2, 3, 4, 5}).view()),
            (lines{rep(' ', 14) + "1" + rep(' ', 14) + "2", rep(' ', 14) + "3" + rep(' ', 14) + "4",
                   rep(' ', 14) + "5"}));
}

// Fields near the end of the 250-character buffer, with a line length of 249:
// the line so far is emitted first, so no field passes the buffer.
TEST(LineLength, FieldsNearTheEndOfTheBuffer) {
  EXPECT_EQ(tt::run({.line_len = 249}, rep('a', 247) + "$D4$R", R({3.14159}).view()),
            (lines{rep('a', 247), "3.142"}));
  EXPECT_EQ(tt::run({.line_len = 249}, rep('a', 248) + "$I", I({12345}).view()),
            (lines{rep('a', 248), "12345"}));
  EXPECT_EQ(tt::run({.line_len = 249}, rep('a', 249) + "$I", I({-7}).view()),
            (lines{rep('a', 249), "-7"}));
  EXPECT_EQ(tt::run({.line_len = 249}, rep('a', 246) + "$X",
                    data{.ix = std::vector<int32_t>{std::numeric_limits<int32_t>::min()}}.view()),
            (lines{rep('a', 246), "-2147483648"}));
  // A field that fits the buffer is not moved.
  EXPECT_EQ(tt::run({.line_len = 249}, rep('a', 244) + "$D4$R", R({3.14159}).view()),
            (lines{rep('a', 244) + "3.142"}));
}

// Fields wider than the buffer: a fixed field for 1e300 with four digits
// after the point needs 306 characters.  The line so far is emitted, and the
// field is written as 250 asterisks, which the line output then breaks.
TEST(LineLength, FieldsWiderThanTheBuffer) {
  EXPECT_EQ(tt::run({}, "x=$D-4$R", R({1e300}).view()),
            (lines{"x=", rep('*', 128), rep('*', 122)}));
  EXPECT_EQ(tt::run({.line_len = 249}, "$D-4$R", R({-1e300}).view()), (lines{rep('*', 249), "*"}));
  // A user width above 250 is used as 250.
  lines wide = tt::run({}, "$FF300.2", R({1.5}).view());
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.back(), "1.50");
  for (const auto& l : wide) EXPECT_LE(l.size(), 128u);
}

// ---- Input errors.  With lstop 4 the report does not stop the program; the
// detail line follows the call's text, which follows "All of text".

namespace {

struct err_case {
  const char* name;
  std::string text;
  data d;
  std::string detail;
  std::string pending;  // "Was getting ready to output:" line, or empty
};

void PrintTo(const err_case& c, std::ostream* os) { *os << c.name; }

class InputError : public ::testing::TestWithParam<err_case> {};

TEST_P(InputError, ReportsTheDetail) {
  const auto& p = GetParam();
  const lines out = tt::run({.lstop = 4}, p.text, p.d.view());
  const tt::report_parts r = tt::read_report(out);
  ASSERT_TRUE(r.found) << p.name;
  EXPECT_EQ(r.text, p.text) << p.name;
  EXPECT_EQ(r.detail, lines{p.detail}) << p.name;
  // What was in the buffer: nothing of the failing directive.
  EXPECT_EQ(r.pending.value_or(""), p.pending) << p.name;
  // The rest of the text is not processed: "tail" appears only where the
  // report quotes the text.
  for (const auto& l : out)
    if (l.find("tail") != std::string::npos) {
      EXPECT_TRUE(l == p.text || l.front() == '"') << p.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scalars, InputError,
    ::testing::Values(
        err_case{
            "$I without idat", "$Itail", {}, "$I used, but the call does not contain idat", ""},
        err_case{"$R without rdat", "$Rtail", I({1}), "$R used, but the call does not contain rdat",
                 ""},
        err_case{"$X without ix", "$X2tail", I({1}), "$X used, but the call does not contain ix",
                 ""},
        err_case{"$FI without idat", "$FI3tail", R({1}),
                 "$I used, but the call does not contain idat", ""},
        err_case{"$FF without rdat", "$FF5.1tail", I({1}),
                 "$R used, but the call does not contain rdat", ""},
        err_case{"$FE without rdat",
                 "$FE9.2tail",
                 {},
                 "$R used, but the call does not contain rdat",
                 ""},
        err_case{
            "$FD without rdat", "$FDtail", {}, "$R used, but the call does not contain rdat", ""},
        err_case{"$I beyond idat", "$I $Itail", I({4}),
                 "Requested data is above upper bound 1 of idat", "4 "},
        err_case{"$I of an empty idat", "$Itail", I({}),
                 "Requested data is above upper bound 0 of idat", ""},
        err_case{"$R beyond rdat", "$D4$R $Rtail", R({1.5}),
                 "Requested data is above upper bound 1 of rdat", "1.500 "},
        err_case{"$X beyond ix", "$X3tail", data{.ix = std::vector<int32_t>{1, 2}},
                 "Requested data is above upper bound 2 of ix", ""},
        err_case{"$G asking for more than remain prints none", "$FF5.1$3Gtail", R({1, 2, 3}),
                 "Requested data is above upper bound 3 of rdat", "  1.0"},
        err_case{"$F count beyond idat prints none", "$3FI2tail", I({1, 2}),
                 "Requested data is above upper bound 2 of idat", ""},
        err_case{"$J asking for more than remain", "$FI2$2Jtail", I({1, 2}),
                 "Requested data is above upper bound 2 of idat", " 1"},
        err_case{"$G with no format", "$Gtail", R({1}), "G used with no format defined", ""},
        err_case{
            "$G with no format and no rdat", "$Gtail", {}, "G used with no format defined", ""},
        err_case{"$J with no format", "x$2Jtail", I({1, 2}), "J used with no format defined", "x"},
        err_case{"$J after a real format only", "$FF4.1$Jtail",
                 data{.idat = std::vector<int32_t>{1}, .rdat = std::vector<double>{1}},
                 "J used with no format defined", " 1.0"},
        err_case{"bad letter after $F", "$FX5tail", R({1}),
                 "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a X.", ""},
        err_case{"lower-case letter after $F", "$Ff5.1tail", R({1}),
                 "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a f.", ""},
        err_case{"width 0", "$FI0tail", I({1}), "Field width for a format statement must be > 0",
                 ""},
        err_case{"negative width", "$FF-3.1tail", R({1}),
                 "Field width for a format statement must be > 0", ""},
        err_case{"no width", "$FE.3tail", R({1}), "Field width for a format statement must be > 0",
                 ""},
        err_case{"F without a point", "$FF8tail", R({1}), "Problem with text of user format.", ""},
        err_case{"E without a point", "$FE8 .2tail", R({1}), "Problem with text of user format.",
                 ""}));

// Specs cut off by the end of the text.
INSTANTIATE_TEST_SUITE_P(TextEnds, InputError,
                         ::testing::Values(err_case{"F ends after its width", "$FF8", R({1}),
                                                    "Problem with text of user format.", ""},
                                           err_case{"E ends after its width", "ab$FE12", R({1}),
                                                    "Problem with text of user format.", "ab"},
                                           err_case{"nothing after $F", "ab$F", R({1}),
                                                    "Attempt to access text past the end", "ab"}));

}  // namespace

// An I spec may end the text; it is complete.
TEST(UserFormats, IntegerSpecMayEndTheText) {
  EXPECT_EQ(tt::run({}, "$FI4", I({12}).view()), lines{"  12"});
  EXPECT_EQ(tt::run({}, "$FI4.3", I({12}).view()), lines{" 012"});
  EXPECT_EQ(tt::run({}, "$FF6.", R({12.5}).view()), lines{"   12."});
}
