// The variadic entry dtably(): the option list (any order, repeated groups
// replace), absent and empty groups, the repair of a record that was never
// initialised (report N), and the reports U and Z.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_binding.hpp"

using tt::cat;
using tt::header;
using tt::message;

namespace {

// Calls dtably() with option lists that are well formed, empty or wrong, and checks the captured
// lines together with the fields the call leaves in its record. A typical case takes a record from
// tb::record(), makes one call and compares the output exactly. With the default thresholds
// reports U and Z end the program, so those cases run in a child process that hands back its lines
// and exit status. With lstop at 9 the same reports return, and the record can be inspected
// afterwards.
TEST(BindingEntry, UninitialisedRecordIsRepairedWithReportN) {
  tt::capture cap;
  tb::record();  // the interface exists
  dtably_ty e;
  std::memset(&e, 0, sizeof e);
  std::strcpy(e.ename, "mine");
  e.line_len = 40;
  dtably(&e, "The call's own text.", 0);
  EXPECT_EQ(
      cap.lines(),
      cat({message(header("dtably", 1, 8, 3),
                   {" No initialization call to 'get_dtably_defaults'for the dtably_ty structure.",
                    "An initialization callwas made within dtably.",
                    "Note: Any settings of structdtably_ty in user code may be overwritten."}),
           {"The call's own text."}}));
  // The repair overwrites what the caller had set: the name "mine" and the line length 40 give way
  // to the defaults.
  EXPECT_STREQ(e.ename, "dtably");
  EXPECT_EQ(e.cinit, 1234565);
  EXPECT_EQ(e.line_len, 128);
  EXPECT_EQ(e.errcnt, 1);
  // maxerr packs the most serious message as stop index * 10000 + print index * 1000 + error
  // index, so levels 1 and 8 with index 3 give 18003.
  EXPECT_EQ(e.maxerr, 18003);
  EXPECT_GT(e.cstruct, 0);
  // The repaired record keeps its name and slot.
  tt::capture cap2;
  // Were the record still taken as uninitialised, a second report N would come before this
  // message.
  dtably(&e, "$E34Later.", 0);
  EXPECT_EQ(cap2.lines(), message(header("dtably", 3, 4, 0), {"Later."}));
}

TEST(BindingEntry, GroupsComeInAnyOrderAndRepeatedGroupsReplace) {
  const int first[] = {7};
  const int second[] = {9};
  const int two[] = {2};
  const int three[] = {3};
  struct list_case {
    const char* what;
    std::vector<std::string> lines;
    // A plain function pointer takes only lambdas without captures, so the arrays come in as
    // parameters, in the order first, second, two, three.
    void (*call)(dtably_ty*, const int*, const int*, const int*, const int*);
  };
  const list_case cases[] = {
      {"no groups: the insert text is one blank",
       {"[ ]"},
       [](dtably_ty* e, const int*, const int*, const int*, const int*) { dtably(e, "[$P]", 0); }},
      {"insert text then ix",
       {"[ab][ab]"},
       [](dtably_ty* e, const int*, const int*, const int* t, const int*) {
         dtably(e, "$Y[$P]$y", m_ptext, "ab", m_ix, 1, t, 0);
       }},
      {"ix then insert text",
       {"[ab][ab]"},
       [](dtably_ty* e, const int*, const int*, const int* t, const int*) {
         dtably(e, "$Y[$P]$y", m_ix, 1, t, m_ptext, "ab", 0);
       }},
      {"the second ix replaces the first",
       {"[ab][ab][ab]"},
       [](dtably_ty* e, const int*, const int*, const int* t, const int* h) {
         // Three copies show that the last ix counts: keeping the first would give 2, and adding
         // them up 5.
         dtably(e, "$Y[$P]$y", m_ix, 1, t, m_ptext, "ab", m_ix, 1, h, 0);
       }},
      {"the second insert text replaces the first",
       {"[two]"},
       [](dtably_ty* e, const int*, const int*, const int*, const int*) {
         dtably(e, "[$P]", m_ptext, "one", m_ptext, "two", 0);
       }},
      {"the second idat replaces the first", message(header("list", 3, 4, 9), {"Body."}),
       [](dtably_ty* e, const int* f, const int* s, const int*, const int*) {
         // The first idat value becomes the error index of the message, so 9 in the header comes
         // from the second group; 7 would mean the first was kept.
         dtably(e, "$E34Body.", m_idat, 1, f, m_idat, 1, s, 0);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    tt::capture cap;
    dtably_ty e = tb::record("list");
    k.call(&e, first, second, two, three);
    EXPECT_EQ(cap.lines(), k.lines);
  }
}

TEST(BindingEntry, EmptyGroupsReachTheEngineAsAbsent) {
  const int one[] = {1};
  tt::capture cap;
  dtably_ty e = tb::record();
  e.lstop = 4;  // input errors are reported and the program goes on
  // The pointer is valid but the count is 0, so $Y finds no ix, just as if the group had been left
  // out.
  dtably(&e, "$Yab$y", m_ix, 0, one, 0);
  EXPECT_EQ(e.errcnt, 1000001);
  auto lines = cap.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "$X used, but the call does not contain ix"),
            lines.end());
}

const std::vector<std::string> u_body_start = {
    "Undefined option flag with value = 2021 when callingdtably().",
    "Was the required trailing 0 or arguments neglected?"};
// The group named is the last one read before the unknown flag, or m_rdat when the flag comes
// before any group.
std::string u_last(const std::string& group) {
  return "This may be either near the beginning of optional groups or it could be near group " +
         group;
}

TEST(BindingEntry, UndefinedFlagGivesReportUAndStops) {
  struct flag_case {
    std::string group;
    void (*call)(dtably_ty*);
  };
  // Static, so that the lambdas can use it without a capture and still convert to function
  // pointers.
  static const int v[] = {1, 2};
  const flag_case cases[] = {
      {"m_rdat", [](dtably_ty* e) { dtably(e, "not printed", 2021, 0); }},
      {"m_idat", [](dtably_ty* e) { dtably(e, "not printed", m_idat, 2, v, 2021, 0); }},
      {"m_ptext", [](dtably_ty* e) { dtably(e, "not printed", m_ptext, "p", 2021, 0); }},
      {"m_imat", [](dtably_ty* e) { dtably(e, "not printed", m_imat, 1, 2, v, 2021, 0); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.group);
    auto r = tt::run_in_child([&] {
      dtably_ty e = tb::record("caller");
      k.call(&e);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    // Report U renames the record, so the header says dtably although the record was made as
    // "caller".
    EXPECT_EQ(r.lines,
              tt::fatal(header("dtably", 9, 9, 1), cat({u_body_start, {u_last(k.group)}})));
  }
}

TEST(BindingEntry, UndefinedFlagWithLstop9AbandonsTheCall) {
  tt::capture cap;
  dtably_ty e = tb::record("caller");
  // A message stops the program when its stop index is above lstop; 9 is not above 9, so the call
  // returns without printing its text.
  e.lstop = 9;
  dtably(&e, "not printed", m_ptext, "p", 2021, 0);
  EXPECT_EQ(cap.lines(),
            message(header("dtably", 9, 9, 1), cat({u_body_start, {u_last("m_ptext")}})));
  EXPECT_STREQ(e.ename, "dtably");
  EXPECT_EQ(e.errcnt, 1);
  EXPECT_EQ(e.maxerr, 99001);
}

// a and b are the counts as passed, with b = 0 for a group that has a single count.
std::vector<std::string> z_body(int a, int b, int group, const std::string& name) {
  return {
      "Dimensions of array are too big: [" + std::to_string(a) + ", " + std::to_string(b) + "].",
      "Probably forgotten or misplaced arguments using group " + std::to_string(group) +
          ", with name " + name};
}

TEST(BindingEntry, CountsOutOfRangeGiveReportZAndStop) {
  struct size_case {
    int a, b, group;
    std::string name;
    void (*call)(dtably_ty*);
  };
  static const double r[] = {1.0};
  static const int v[] = {1};
  // 100001 is the first count past the limit. Each dimension is checked by itself, so 5 by 100001
  // and 3 by -2 both fail on the second one.
  const size_case cases[] = {
      {-1, 0, 1, "m_rdat", [](dtably_ty* e) { dtably(e, "x", m_rdat, -1, r, 0); }},
      {5, 100001, 8, "m_imat", [](dtably_ty* e) { dtably(e, "x", m_imat, 5, 100001, v, 0); }},
      {100001, 0, 2, "m_rmat", [](dtably_ty* e) { dtably(e, "x", m_rmat, 100001, 0, r, 0); }},
      {100001, 0, 4, "m_zdat", [](dtably_ty* e) { dtably(e, "x", m_zdat, 100001, r, 0); }},
      {3, -2, 5, "m_zmat", [](dtably_ty* e) { dtably(e, "x", m_zmat, 3, -2, r, 0); }},
      {-7, 0, 7, "m_idat", [](dtably_ty* e) { dtably(e, "x", m_idat, -7, v, 0); }},
      {200000, 0, 10, "m_ix", [](dtably_ty* e) { dtably(e, "x", m_ix, 200000, v, 0); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto res = tt::run_in_child([&] {
      dtably_ty e = tb::record("caller");
      k.call(&e);
    });
    EXPECT_TRUE(res.exited);
    EXPECT_EQ(res.status, 0);
    // Unlike U, report Z keeps the record's own name.
    EXPECT_EQ(res.lines, tt::fatal(header("caller", 9, 9, 2), z_body(k.a, k.b, k.group, k.name)));
  }
}

TEST(BindingEntry, CountsUpTo100000Pass) {
  const int v[] = {1};
  tt::capture cap;
  dtably_ty e = tb::record();
  // The limit holds for each dimension and not for the product: 5 by 100000 passes. The text asks
  // for no data, so only the counts matter here.
  dtably(&e, "passes", m_imat, 5, 100000, v, m_idat, 100000, v, m_ix, 0, v, 0);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"passes"});
}

TEST(BindingEntry, EverySizeFaultIsReportedWhenTheProgramGoesOn) {
  const double r[] = {1.0};
  const int v[] = {1};
  tt::capture cap;
  dtably_ty e = tb::record("caller");
  e.lstop = 9;
  // ix comes first in the call but rdat is reported first: the counts are checked by group number,
  // 1 before 10, and a fault does not end the checking.
  dtably(&e, "not printed", m_ix, 100001, v, m_rdat, -1, r, 0);
  EXPECT_EQ(cap.lines(), cat({message(header("caller", 9, 9, 2), z_body(-1, 0, 1, "m_rdat")),
                              message(header("caller", 9, 9, 2), z_body(100001, 0, 10, "m_ix"))}));
  EXPECT_EQ(e.errcnt, 2);
}

}  // namespace
