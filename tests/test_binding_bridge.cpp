// The bridge from a C record to the engine: the name and the ten public
// fields in both directions, the slot that carries the engine's state, the
// texts and arrays of a call, and the refusals and reports B1 to B4.
// One interface with plenty of slots serves the whole program; every test
// takes fresh records, and what ends the program runs in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "test_binding.hpp"

using tt::header;
using tt::message;

namespace {

using tb::slots;
using tb::threads;

struct name_case {
  const char bytes[32];
  std::string shown;  // the name in the error header
};

TEST(BindingBridge, NameArrivesBlankPaddedUpToItsNul) {
  const name_case cases[] = {
      {"cttably\0after the NUL", "cttably"},
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
        'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5'},
       "abcdefghijklmnopqrstuvwxyz012345"},  // 32 characters, no NUL
      {"", ""},
      // The name is read eight characters at a time: a NUL that starts a word,
      // and one inside a word, after a two-byte character.
      {"exactly8\0after the word", "exactly8"},
      {"\xc2\xb5s-solve\0r", "\xc2\xb5s-solve"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.shown);
    tt::capture cap;
    dtably_ty e = tb::record();
    std::memcpy(e.ename, k.bytes, sizeof e.ename);
    dtably(&e, "$E34Body.", 0);
    EXPECT_EQ(cap.lines(), message(header(k.shown, 3, 4, 0), {"Body."}));
    // The statistics come back; the name, cinit, cthread and cstruct are the caller's.
    EXPECT_EQ(e.errcnt, 1);
    EXPECT_EQ(e.maxerr, 34000);
    EXPECT_EQ(std::memcmp(e.ename, k.bytes, sizeof e.ename), 0);
    EXPECT_EQ(e.cinit, 1234565);
    EXPECT_EQ(e.cthread, 0);
  }
}

TEST(BindingBridge, PublicFieldsTravelInAndOutOnEveryCall) {
  tt::capture cap;
  cap.add_unit(17);
  dtably_ty e = tb::record("fields");
  const int32_t cstruct = e.cstruct;
  e.munit = 17;  // the first call of a fresh slot takes its unit from munit
  e.kdf = 3;
  dtably(&e, "to seventeen", 0);
  EXPECT_EQ(e.kdf, 16);  // ... and its digits from fpprec: the engine's change comes back
  e.kdf = 3;
  dtably(&e, "still seventeen", 0);
  EXPECT_EQ(e.kdf, 3);  // the caller's change went in and stayed
  e.fpprec = 5;
  e.munit = 6;
  dtably(&e, "$B", 0);  // $B resets kdf to fpprec and the unit to munit
  EXPECT_EQ(e.kdf, 5);
  dtably(&e, "on six", 0);
  EXPECT_EQ(cap.unit_lines(17), (std::vector<std::string>{"to seventeen", "still seventeen"}));
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"on six"});
  EXPECT_EQ(e.cstruct, cstruct);
}

TEST(BindingBridge, LineLengthChangedBetweenCallsReachesTheSlot) {
  const char* text =
      "Each line of output is broken at a blank so that no line is longer than the line length.";
  tt::capture cap;
  dtably_ty e = tb::record();
  dtably(&e, text, 0);
  e.line_len = 40;
  dtably(&e, "$B", 0);  // the line length in force is reset from the slot's line_len
  dtably(&e, text, 0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{text, "Each line of output is broken at a blank",
                                      "so that no line is longer than the line", "length."}));
  // A fresh slot starts with the record's line length.
  tt::capture cap2;
  dtably_ty f = tb::record();
  f.line_len = 40;
  dtably(&f, text, 0);
  EXPECT_EQ(cap2.lines(),
            (std::vector<std::string>{"Each line of output is broken at a blank",
                                      "so that no line is longer than the line", "length."}));
}

TEST(BindingBridge, RecordsSharingASlotContinueOneMessage) {
  tt::capture cap;
  dtably_ty a = tb::record("first");
  dtably_ty b = a;  // the copy shares the slot
  std::strcpy(b.ename, "second");
  dtably(&a, "$E34Start of message.$NSecond line$C", 0);
  EXPECT_EQ(a.errcnt, 0);  // the message is still open
  EXPECT_EQ(a.maxerr, 34000);
  dtably(&b, "Finish.", 0);
  EXPECT_EQ(b.errcnt, 1);
  dtably(&a, "Ordinary again.", 0);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"", tt::rule(), header("first", 3, 4, 0),
                                                   "Start of message.", "Second line", "Finish.",
                                                   tt::rule(), "", "Ordinary again."}));
}

TEST(BindingBridge, SeparateSlotsKeepSeparateState) {
  tt::capture cap;
  dtably_ty a = tb::record("first");
  dtably_ty b = tb::record("second");
  dtably(&a, "$E34Open in a.$C", 0);
  dtably(&b, "Plain in b.", 0);  // b's slot has no open message
  dtably(&a, "Closed in a.", 0);
  EXPECT_EQ(cap.lines(),
            (std::vector<std::string>{"", tt::rule(), header("first", 3, 4, 0), "Open in a.",
                                      "Plain in b.", "Closed in a.", tt::rule(), ""}));
}

TEST(BindingBridge, TextOf4096CharactersPrints) {
  tt::capture cap;
  dtably_ty e = tb::record();
  std::string text = tt::rep('x', 4096);
  dtably(&e, text.c_str(), 0);
  // No blank anywhere: every line is cut hard at the line length.
  EXPECT_EQ(cap.lines(), std::vector<std::string>(32, tt::rep('x', 128)));
}

const std::string b3_body =
    "In a call to dtablycall from dtably, slen=4097 > max_slen=4096, either decrease slen, or "
    "increase max_slen in dtablycall_m.";
const std::string b4_body =
    "In a call to calltably from ctably, plen=81 > max_plen=80, either decrease slen, or "
    "increase max_slen in c2ftably_m.";

TEST(BindingBridge, TextOf4097CharactersGivesB3AndStops) {
  auto r = tt::run_in_child([] {
    dtably_ty e = tb::record("cttably");
    std::string text = tt::rep('x', 4097);
    dtably(&e, text.c_str(), 0);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, tt::fatal(header("cttably", 9, 9, 3), {b3_body}));
}

TEST(BindingBridge, InsertTextOf80CharactersIsAccepted81GivesB4AndStops) {
  {
    tt::capture cap;
    dtably_ty e = tb::record();
    std::string p = tt::rep('p', 80);
    dtably(&e, "[$P]", m_ptext, p.c_str(), 0);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[" + p + "]"});
  }
  auto r = tt::run_in_child([] {
    dtably_ty e = tb::record("cttably");
    std::string p = tt::rep('p', 81);
    dtably(&e, "[$P]", m_ptext, p.c_str(), 0);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines, tt::fatal(header("cttably", 9, 9, 4), {b4_body}));
}

TEST(BindingBridge, OverlongTextsAreRefusedWhenTheProgramGoesOn) {
  struct overlong {
    std::string text, ptext;
    int index;
    std::string body;
  };
  const overlong cases[] = {{tt::rep('x', 4097), " ", 3, b3_body},
                            {"[$P]", tt::rep('p', 81), 4, b4_body}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.index);
    tt::capture cap;
    dtably_ty e = tb::record("cttably");
    e.lstop = 9;
    dtably(&e, k.text.c_str(), m_ptext, k.ptext.c_str(), 0);
    // Only the report, nothing of the text.  The report went through the
    // record's slot and did not stop, so it counts: errcnt 1 and maxerr
    // 10000 * 9 + 1000 * 9 + the error index, kept by the later calls.
    EXPECT_EQ(cap.lines(), message(header("cttably", 9, 9, k.index), {k.body}));
    EXPECT_EQ(e.errcnt, 1);
    EXPECT_EQ(e.maxerr, 99000 + k.index);
    dtably(&e, "The next call prints.", 0);
    EXPECT_EQ(cap.lines().back(), "The next call prints.");
    EXPECT_EQ(e.errcnt, 1);
    EXPECT_EQ(e.maxerr, 99000 + k.index);
  }
}

TEST(BindingBridge, ThreadNumbersAndSlotsOutOfRangeAreRefused) {
  struct out_of_range {
    int32_t cthread, cstruct;
    std::vector<std::string> lines;
  };
  const dtably_ty good = tb::record();
  const out_of_range cases[] = {
      {threads, good.cstruct, tb::report_B2()},  // cthread equal to maxcthreads
      {threads + 7, good.cstruct, tb::report_B2()},
      {-1, good.cstruct, {}},  // no report exists for these: refused silently
      {0, 0, {}},
      {0, slots + 1, {}},
      {0, -5, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.cthread) + " " + std::to_string(k.cstruct));
    tt::capture cap;
    dtably_ty e = good;
    e.cthread = k.cthread;
    e.cstruct = k.cstruct;
    e.errcnt = 42;
    dtably(&e, "never printed", 0);
    EXPECT_EQ(cap.lines(), k.lines);
    EXPECT_EQ(e.errcnt, 42);
  }
  tt::capture cap;
  dtably_ty e = good;
  e.cthread = threads - 1;  // the last thread buffer
  dtably(&e, "printed", 0);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"printed"});
}

TEST(BindingBridge, NullTextsAreEmpty) {
  tt::capture cap;
  dtably_ty e = tb::record();
  dtably(&e, nullptr, 0);
  calldtably(&e, nullptr, 10, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0,
             0, nullptr, 0, nullptr, nullptr, 10);
  dtably(&e, "[$P]", m_ptext, static_cast<const char*>(nullptr), 0);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"[]"});
}

TEST(BindingBridge, OnlyTheGivenLengthsOfTheTextsAreUsed) {
  tt::capture cap;
  dtably_ty e = tb::record();
  const char text[] = "[$P]$Nnot this";
  calldtably(&e, text, 4, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0,
             nullptr, 0, nullptr, "insert and more", 6);
  calldtably(&e, text, -3, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, 0,
             nullptr, 0, nullptr, "x", -1);  // a negative length counts as 0
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"[insert]"});
}

TEST(BindingBridge, ErrorIndexComesFromTheCallersIdatAndIx) {
  const int idat[] = {7, 5};
  const int ix[] = {-9};
  struct index_case {
    int ni, nx;
    int index;
  };
  const index_case cases[] = {{2, 0, 7}, {2, 1, -9}, {0, 1, -9}, {0, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.ni) + " " + std::to_string(k.nx));
    tt::capture cap;
    dtably_ty e = tb::record("idx");
    dtably(&e, "$E34Body.", m_idat, k.ni, idat, m_ix, k.nx, ix, 0);
    EXPECT_EQ(cap.lines(), message(header("idx", 3, 4, k.index), {"Body."}));
    EXPECT_EQ(e.maxerr, 34000 + std::abs(k.index));
  }
}

// Rows without columns make a present, empty matrix even without an address:
// transposed it is a matrix of three columns and no rows, which prints its
// heading line (corner of "Row 0" plus one, columns of "Col 1" plus one).
TEST(BindingBridge, RowsWithoutColumnsNeedNoAddress) {
  tt::capture cap;
  dtably_ty e = tb::record();
  dtably(&e, "m:$M$T", m_imat, 3, 0, static_cast<const int*>(nullptr), 0);
  dtably(&e, "n:$M", m_imat, 3, 0, static_cast<const int*>(nullptr), 0);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"m:    Col 1 Col 2 Col 3 ", "n:"}));
  EXPECT_EQ(e.errcnt, 0);
}

TEST(BindingBridge, ViewsAreSetForEachCallAlone) {
  const int three[] = {3};
  tt::capture cap;
  dtably_ty e = tb::record("views");
  e.lstop = 4;  // an input error is reported and the program goes on
  dtably(&e, "x$Yab$y", m_ix, 1, three, 0);
  EXPECT_EQ(e.errcnt, 0);
  dtably(&e, "x$Yab$y", 0);  // no ix in this call: the earlier view is gone
  EXPECT_EQ(e.errcnt, 1000001);
  dtably(&e, "x$Yab$y", m_ix, 0, three, 0);  // a count of 0 is absent too
  EXPECT_EQ(e.errcnt, 2000002);
  auto lines = cap.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "xababab");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "$X used, but the call does not contain ix"), 2);
}

}  // namespace

namespace {

using tably_d_m::matrix_view;
using tably_d_m::tably_data;

// What the engine prints for the text and data when called directly.
std::vector<std::string> engine_lines(const char* text, const tably_data& d) {
  tt::capture cap;
  tably_d_m::tably_ty e;
  e.lstop = 4;
  tably_d_m::tably(e, text, d);
  return cap.lines();
}

const double r[] = {1.5, -2.25, 1e10};
const double rm[] = {1, 2, 3, 4, 5, -6.5};          // 2 rows, 3 columns, by columns
const double z[] = {1, 2, -3, 0.5};                 // 1+2i, -3+0.5i
const double zm[] = {1, 0, 0, 1, -1, 0, 0, -1.25};  // 2 by 2
const int im[] = {1, 20, 300, -4, 5, 66};           // 3 rows, 2 columns
const int id[] = {4, -5, 6};
const int ixv[] = {8, 9};

const std::complex<double>* as_complex(const double* p) {
  return reinterpret_cast<const std::complex<double>*>(p);
}

struct array_case {
  const char* text;
  void (*present)(dtably_ty*);
  void (*absent)(dtably_ty*);  // count (or rows) 0
  tably_data direct;
  const char* absent_detail;
};

TEST(BindingBridge, ArraysReachTheEngineInPlaceWithTheirShapes) {
  const array_case cases[] = {
      {"$R and $R and $R", [](dtably_ty* e) { dtably(e, "$R and $R and $R", m_rdat, 3, r, 0); },
       [](dtably_ty* e) { dtably(e, "$R and $R and $R", m_rdat, 0, r, 0); },
       {.rdat = std::span<const double>(r, 3)}, "$R used, but the call does not contain rdat"},
      {"$A", [](dtably_ty* e) { dtably(e, "$A", m_rmat, 2, 3, rm, 0); },
       [](dtably_ty* e) { dtably(e, "$A", m_rmat, 0, 3, rm, 0); },
       {.rmat = matrix_view<double>{rm, 2, 3}}, "$A used, but the call does not contain rmat"},
      {"$ZV", [](dtably_ty* e) { dtably(e, "$ZV", m_zdat, 2, z, 0); },
       [](dtably_ty* e) { dtably(e, "$ZV", m_zdat, 0, z, 0); },
       {.zdat = std::span<const std::complex<double>>(as_complex(z), 2)},
       "$Z used, but the call does not contain zdat"},
      {"$ZA", [](dtably_ty* e) { dtably(e, "$ZA", m_zmat, 2, 2, zm, 0); },
       [](dtably_ty* e) { dtably(e, "$ZA", m_zmat, 0, 2, zm, 0); },
       {.zmat = matrix_view<std::complex<double>>{as_complex(zm), 2, 2}},
       "$Z used, but the call does not contain zmat"},
      {"$M", [](dtably_ty* e) { dtably(e, "$M", m_imat, 3, 2, im, 0); },
       [](dtably_ty* e) { dtably(e, "$M", m_imat, 0, 2, im, 0); },
       {.imat = matrix_view<int32_t>{im, 3, 2}}, "$M used, but the call does not contain imat"},
      {"$M", [](dtably_ty* e) { dtably(e, "$M", m_imat, 2, 0, im, 0); },  // rows without columns
       [](dtably_ty* e) { dtably(e, "$M", m_imat, 0, 0, im, 0); },
       {.imat = matrix_view<int32_t>{im, 2, 0}}, "$M used, but the call does not contain imat"},
      {"$I,$I,$I", [](dtably_ty* e) { dtably(e, "$I,$I,$I", m_idat, 3, id, 0); },
       [](dtably_ty* e) { dtably(e, "$I,$I,$I", m_idat, 0, id, 0); },
       {.idat = std::span<const int32_t>(id, 3)}, "$I used, but the call does not contain idat"},
      {"$X2", [](dtably_ty* e) { dtably(e, "$X2", m_ix, 2, ixv, 0); },
       [](dtably_ty* e) { dtably(e, "$X2", m_ix, 0, ixv, 0); },
       {.ix = std::span<const int32_t>(ixv, 2)}, "$X used, but the call does not contain ix"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const auto want = engine_lines(k.text, k.direct);
    ASSERT_EQ(std::find(want.begin(), want.end(), std::string(k.absent_detail)), want.end());
    {
      tt::capture cap;
      dtably_ty e = tb::record();
      e.lstop = 4;
      k.present(&e);
      EXPECT_EQ(cap.lines(), want);
    }
    tt::capture cap;
    dtably_ty e = tb::record();
    e.lstop = 4;
    k.absent(&e);
    auto lines = cap.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(k.absent_detail)), lines.end());
    EXPECT_EQ(e.errcnt, 1000001);
  }
  // The plain case needs no engine to compare with.
  tt::capture cap;
  dtably_ty e = tb::record();
  dtably(&e, "$I,$I,$I and $X2", m_idat, 3, id, m_ix, 2, ixv, 0);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"4,-5,6 and 9"});
}

}  // namespace
