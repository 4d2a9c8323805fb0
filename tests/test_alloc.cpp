// No heap allocation on the steady-state path: this program counts every
// heap call (heap_count.hpp: malloc, calloc, realloc, free, operator new and
// delete), warms every case up once, and then counts the heap calls made by
// thousands of engine calls that use every kind of directive.  The count
// must be 0.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "heap_count.hpp"
#include "support.hpp"
#include "tably/dtably.h"
#include "tably/tably.hpp"

namespace {

using namespace tably_d_m;

struct step {
  std::string_view text;
  tably_data d;
};

// One case: a fresh record (optionally changed by setup) and the calls made
// with it, in order; or, for the C interface, a function that makes them.
struct alloc_case {
  const char* name;
  void (*setup)(tably_ty&);
  std::vector<step> steps;
  void (*c_calls)() = nullptr;
  bool silent = false;  // prints nothing
};

void no_setup(tably_ty&) {}

const int32_t idat[] = {0,  7,   -17, 8922, -8922, 123, 5,          -12,
                        16, -26, 13,  267,  48,    9,   2147483647, -2147483647 - 1};
const double rdat[] = {0.0,     -0.0, 17.123456789, -0.17123456789, 4123456.789, 0.0003123456789,
                       3.14159, 1e12, 123456.0,     -9.4,           0.9375,      0.0625};
const double odd_reals[] = {std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity(),
                            -0.0,
                            1e-20,
                            0.1,
                            1.7976931348623157e308};
const int32_t ix3[] = {3, 1, 2};
const int32_t bits[] = {45, 7, -1, 0x7FFFFFFF, 0, 12345};
const int32_t sparse_i[] = {1, 4, 9, 16, 25};
const double sparse_r[] = {1.5, -2.25, 0.0, 1e10, 3.0};
const std::complex<double> zdat[] = {{1.0, -2.5}, {0.0625, 3.0625}, {-1e5, 0.0}, {2.0, 1e-3}};

// Matrices of the layout examples: 5 x 15 integers and reals, 5 x 10 complex.
struct matrices {
  int32_t imat[75];
  double rmat[75];
  std::complex<double> zmat[50];
  matrices() {
    for (int h = 1; h <= 75; ++h) {
      rmat[h - 1] = h / static_cast<double>(1 << (h % 4)) - 12.9375;
      imat[h - 1] = static_cast<int32_t>(std::lround(rmat[h - 1]));
    }
    for (int g = 0; g < 50; ++g) zmat[g] = {1 - g / 16.0, g / 16.0};
  }
};
const matrices mats;

// The C interface: one record printing to standard output, one to a file
// opened once (the file may allocate when it is opened, not per line).
dtably_ty crec, cfile;
void c_setup() {
  allocate_dtably_interface(2, 1);
  get_dtably_defaults(&crec);
  get_dtably_defaults(&cfile);
  std::string path = tt::scratch_dir() + "/alloc_file.txt";
  open_dtably_files(&cfile, 1, path.c_str());
}
void c_calls() {
  const double r[] = {293.15, 45.5};
  const int i[] = {12};
  const int index_and_value[] = {3, 12};
  dtably(&crec, "T=$R  H=$R, NS=$I$N", m_rdat, 2, r, m_idat, 1, i, 0);
  dtably(&crec, "imat:$M", m_imat, 5, 15, mats.imat, 0);
  dtably(&crec, "$D6$A$T", m_rmat, 5, 15, mats.rmat, 0);
  dtably(&crec, "$ZR $ZV", m_zdat, 4, reinterpret_cast<const double*>(zdat), 0);
  dtably(&crec, "[$P] $X2$B", m_ix, 3, ix3, m_ptext, "inserted", 0);
  dtably(&cfile, "to the file: $W", m_idat, 16, idat, 0);
  dtably(&crec, "$E25A message through the binding, index 3, value $I.", m_idat, 2, index_and_value,
         0);
}

std::vector<alloc_case> cases() {
  std::span<const int32_t> i(idat);
  std::span<const double> r(rdat);
  std::span<const double> odd(odd_reals);
  std::span<const int32_t> x(ix3);
  matrix_view<int32_t> im{mats.imat, 5, 15};
  matrix_view<double> rm{mats.rmat, 5, 15};
  matrix_view<std::complex<double>> zm{mats.zmat, 5, 10};
  std::span<const std::complex<double>> z(zdat);
  return {
      {"plain text, tabs, counts, $K and $L",
       no_setup,
       {{"$L40Name:$Tvalue$NA rather long text that will not fit on one line of forty "
         "characters.$B",
         {}},
        {"$$ 100$$ $5 x$12T$T|ab$T$K2 shown$K9 dropped", {}},
        {"a text without directives that is longer than the line length of one hundred and "
         "twenty-eight "
         "characters, so that it is broken at a blank and comes out as two lines",
         {}},
        {"Before the break $Hand after it, a line long enough to be broken at the mark rather than "
         "at the "
         "last blank that fits",
         {}}}},
      {"insert text, units, repeated section",
       no_setup,
       {{"[$P] $U6on unit six$U back$N", {.ptext = std::string_view("inserted")}},
        {"x$Yab$y$N", {.ix = x}}}},
      {"error message that does not stop",
       no_setup,
       {{"$E25A message that does not stop, index $I.$NIts second line.", {.idat = i}}}},
      {"error message continued over calls",
       no_setup,
       {{"$E25First part of the message$C", {}},
        {" and its second part.$C", {}},
        {"The end.$B", {}}}},
      {"suppressed message",
       no_setup,
       {{"$E12not printed$C", {}}, {"still not printed$C", {}}, {"end", {}}},
       nullptr,
       true},
      {"debug level 0",
       [](tably_ty& e) { e.dblev = 0; },
       {{"nothing is printed$N", {}}},
       nullptr,
       true},
      {"integers, reals, digits, ix",
       no_setup,
       {{"$D8r: $R $R $R $R $R $R$N$D-4$R $R $R $R $R $R$D$N", {.rdat = r}},
        {"x=$R $R $R $R$D4 $R $R $R", {.rdat = odd}},
        {"$I $I $I $I $I x=$X $X2 $X3$N", {.idat = i, .ix = x}}}},
      {"user formats",
       no_setup,
       {{"$FF8.4$5G $FE10.3 $FD $FI5$2J $FI5.3 $FI3$N", {.idat = i, .rdat = r}}}},
      {"vectors",
       [](tably_ty& e) { e.line_len = 75; },
       {{"rdat as a vector:$V", {.rdat = r}},
        {"$D8An idat as a vector:$W", {.idat = i}},
        {"Same with offset:$W$O10", {.idat = i}},
        {"$V$O-3", {.rdat = r}}}},
      {"complex numbers",
       no_setup,
       {{"$ZR $ZR$N", {.zdat = z}},
        {"z: $ZV", {.zdat = z}},
        {"$ZFE9.3,E10.3$ZG $ZFF8.3$ZG$N", {.zdat = z}}}},
      {"sparse column",
       no_setup,
       {{"Col 7:$S",
         {.idat = std::span<const int32_t>(sparse_i), .rdat = std::span<const double>(sparse_r)}}}},
      {"bit strings",
       no_setup,
       {{"$QBI $QOI $QZI$N", {.idat = std::span<const int32_t>(bits)}},
        {"bitvec:$QBV", {.idat = std::span<const int32_t>(bits)}},
        {"$QZI v=$QZV",
         {.idat = std::span<const int32_t>(bits), .ix = std::span<const int32_t>(ix3, 1)}}}},
      {"matrices",
       [](tably_ty& e) { e.line_len = 75; },
       {{"$Nimat:$M", {.imat = im}},
        {"$D6rmat:$A", {.rmat = rm}},
        {"$D5$ZA", {.zmat = zm}},
        {"$M$T", {.imat = im}},
        {"imat:$M$O 5Earth  Air FireWater$O 8HydrogenCopper  Iron    Gold    Lead    $O",
         {.imat = im}},
        {"$D6rmat:$A$O-2|11<>$O-3<2R:$O", {.rmat = rm}}}},
      {"table of one section",
       no_setup,
       {{"$H|4RN|10Ra|10Rb|10Rc|", {}},
        {"$FI4$FF10.4$2G", {.idat = i, .rdat = r}},
        {"$FI4$FF10.4$2G", {.idat = i, .rdat = r}},
        {"   3         a         b         c", {}},
        {"$B", {}}}},
      {"C interface", no_setup, {}, c_calls},
  };
}

// Runs the calls of a case with a fresh record.  With `checking`, an input
// error is reported instead of ending the program.
void run_case(const alloc_case& c, bool checking = false) {
  if (c.c_calls) {
    crec.lstop = cfile.lstop = checking ? 9 : 3;
    c.c_calls();
    return;
  }
  tably_ty e;
  c.setup(e);
  if (checking) e.lstop = 9;
  for (const step& s : c.steps) tably(e, s.text, s.d);
}

// The counting is in effect: heap calls made in the window are seen, those
// of the C library (fopen) included.
TEST(Alloc, TheCountSeesHeapCalls) {
  void* (*volatile m)(std::size_t) = std::malloc;
  const long start = tt::heap::calls();
  void* p = m(40);
  std::free(p);
  auto* v = new std::vector<int>(100, 1);
  const long seen_new = tt::heap::calls() - start;
  delete v;
  std::FILE* f = std::fopen("/dev/null", "w");
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_GE(seen_new, 4);  // malloc, free, the vector and its elements
  EXPECT_GE(tt::heap::calls() - start, seen_new + 3);
}

TEST(Alloc, SteadyStateCallsMakeNoHeapCalls) {
  c_setup();
  const std::vector<alloc_case> all = cases();

  // Each case runs without an input error (an error report is not the
  // steady-state path) and prints something, except where nothing is due.
  for (const alloc_case& c : all) {
    tt::capture cap;
    run_case(c, true);
    std::vector<std::string> out = cap.lines();
    for (std::size_t k = 0; k < out.size(); ++k)
      if (out[k].find("Error in inputs to tably") != std::string::npos)
        ADD_FAILURE() << c.name << ": input error: " << (k + 6 < out.size() ? out[k + 4] : out[k]);
    EXPECT_EQ(out.empty(), c.silent) << c.name;
  }

  constexpr int rounds = 2000;
  long per_case[64] = {};
  ASSERT_LE(all.size(), std::size(per_case));
  long total = 0;
  {
    tt::null_units null;
    for (const alloc_case& c : all) run_case(c);  // warm-up: stream buffers and the like
    const long start = tt::heap::calls();
    for (int k = 0; k < rounds; ++k) {
      for (std::size_t j = 0; j < all.size(); ++j) {
        const long before = tt::heap::calls();
        run_case(all[j]);
        per_case[j] += tt::heap::calls() - before;
      }
    }
    total = tt::heap::calls() - start;
  }

  for (std::size_t j = 0; j < all.size(); ++j) EXPECT_EQ(per_case[j], 0) << all[j].name;
  EXPECT_EQ(total, 0);
}

// A table too wide for the line keeps its later sections in a scratch store:
// opening the store may allocate, the lines held in it may not.  Tables of 2
// and of 60 rows make the same heap calls.
TEST(Alloc, AWideTableAllocatesOnlyWhenItsScratchStoreOpens) {
  tt::null_units null;
  const std::string_view row = "   1        a1        b1        c1        d1        e1";
  auto table = [&](int rows) {
    tably_ty e;
    e.line_len = 40;
    tably(e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|");
    for (int k = 0; k < rows; ++k) tably(e, row);
    tably(e, "$B");
    return e.lentry;
  };
  table(3);  // warm-up
  auto calls_of = [&](int rows) {
    const long before = tt::heap::calls();
    table(rows);
    return tt::heap::calls() - before;
  };
  const long two = calls_of(2), sixty = calls_of(60);
  EXPECT_EQ(two, sixty) << "heap calls that grow with the rows of a wide table";
}

}  // namespace
