// Set-up of the C binding: allocation and release of the record slots and
// thread buffers, the defaults of a C record, and the reports of set-up.
// The binding's state is process-wide and slot numbers are never reused, so
// every case runs in a child process of its own that starts with nothing
// allocated.
#include <gtest/gtest.h>

#include "test_binding.hpp"

using tb::note;
using tt::cat;
using tt::message;

namespace {

constexpr int returned = 77;  // status of a child whose code ran to its end

void note_record(const dtably_ty& e) {
  note("ename=%s fpprec=%d kdf=%d line_len=%d munit=%d eunit=%d maxerr=%d lstop=%d lprint=%d "
       "errcnt=%d dblev=%d cinit=%d cthread=%d cstruct=%d",
       e.ename, e.fpprec, e.kdf, e.line_len, e.munit, e.eunit, e.maxerr, e.lstop, e.lprint,
       e.errcnt, e.dblev, e.cinit, e.cthread, e.cstruct);
}

std::vector<std::string> report_D1D2() {
  return cat({message(tt::header("deallocate_dtably_interface", 3, 6, 13),
                      {"Deallocation of array TA(:) for threaded arguments failed. Possible cause: "
                       "array was not allocated.  STAT=1"}),
              message(tt::header("deallocate_dtably_interface", 3, 6, 14),
                      {"Deallocation of array SE(:) for storing interface copies of dtably_ty "
                       "failed. Possible cause: array was not allocated.  STAT=1"})});
}

TEST(BindingSetup, DefaultsAndSlotNumbersThenG2PastTheSlots) {
  auto r = tt::run_in_child([] {
    allocate_dtably_interface(2, 1);
    dtably_ty a;
    std::memset(&a, 0x5a, sizeof a);  // whatever the caller had set is overwritten
    std::strcpy(a.ename, "caller");
    a.line_len = 50;
    a.cthread = 3;
    get_dtably_defaults(&a);
    note_record(a);
    dtably_ty b, c;
    get_dtably_defaults(&b);
    note("b.cstruct=%d", b.cstruct);
    get_dtably_defaults(&c);
    note("c.cstruct=%d", c.cstruct);
    // c has no slot: its calls are refused; a and b print.
    dtably(&c, "c is refused", 0);
    dtably(&a, "a prints", 0);
    dtably(&b, "b prints", 0);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines,
            cat({{"ename=Undefined fpprec=16 kdf=16 line_len=128 munit=6 eunit=6 maxerr=0 lstop=3 "
                  "lprint=3 errcnt=0 dblev=3 cinit=1234565 cthread=0 cstruct=1",
                  "b.cstruct=2"},
                 tb::report_G2(3, 2),
                 {"c.cstruct=3", "a prints", "b prints"}}));
}

TEST(BindingSetup, DefaultsBeforeAllocationGiveG1ThenG2) {
  auto r = tt::run_in_child([] {
    dtably_ty a;
    get_dtably_defaults(&a);
    note("cstruct=%d cinit=%d", a.cstruct, a.cinit);
    dtably(&a, "refused: there are no slots", 0);
    // Slot 1 exists once the interface is allocated.
    allocate_dtably_interface(1, 1);
    dtably(&a, "now printed", 0);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines, cat({tb::report_G1(), tb::report_G2(1, 0), {"cstruct=1 cinit=1234565"},
                          tb::report_B1(), {"now printed"}}));
}

TEST(BindingSetup, SecondReleaseGivesD1AndD2) {
  auto r = tt::run_in_child([] {
    allocate_dtably_interface(1, 1);
    dtably_ty a;
    get_dtably_defaults(&a);
    deallocate_dtably_interface();
    note("first release done");
    deallocate_dtably_interface();
    dtably(&a, "refused after the release", 0);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines, cat({{"first release done"}, report_D1D2(), tb::report_B1()}));
}

TEST(BindingSetup, ReleaseBeforeAnyAllocationGivesD1AndD2) {
  auto r = tt::run_in_child([] { deallocate_dtably_interface(); });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines, report_D1D2());
}

TEST(BindingSetup, SecondAllocationGivesA1A2AndKeepsTheArrays) {
  auto r = tt::run_in_child([] {
    allocate_dtably_interface(1, 1);
    dtably_ty a;
    get_dtably_defaults(&a);
    allocate_dtably_interface(3, 2);
    // Still one slot and one thread buffer: the larger sizes were not taken.
    dtably_ty b;
    get_dtably_defaults(&b);
    a.cthread = 1;
    dtably(&a, "refused: there is no thread buffer 1", 0);
    a.cthread = 0;
    dtably(&a, "slot 1 prints", 0);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(
      r.lines,
      cat({message(tt::header("allocate_dtably_interface", 3, 6, 11),
                   {"Allocation of array TA(:) for threaded arguments failed.  Possible cause: "
                    "array already allocated.  STAT=5014"}),
           message(tt::header("allocate_dtably_interface", 3, 6, 12),
                   {"Allocation of array SE(:) for storing interface copies of dtably_ty "
                    "failed. Possible cause: array already allocated.  STAT=5014"}),
           tb::report_G2(2, 1),
           tb::report_B2(),
           {"slot 1 prints"}}));
}

TEST(BindingSetup, NewAllocationHasFreshSlotsAndNumbersGoOn) {
  auto r = tt::run_in_child([] {
    allocate_dtably_interface(2, 1);
    dtably_ty a, b;
    get_dtably_defaults(&a);
    get_dtably_defaults(&b);
    dtably(&a, "$E34Left open.$C", 0);  // slot 1 holds an open message
    deallocate_dtably_interface();
    allocate_dtably_interface(2, 1);
    dtably_ty c;
    get_dtably_defaults(&c);
    note("c.cstruct=%d", c.cstruct);
    dtably(&c, "refused", 0);
    a.errcnt = 0;
    dtably(&a, "Plain text on a fresh slot.", 0);  // no message is open any more
    note("a.errcnt=%d", a.errcnt);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines, cat({{"", tt::rule(), tt::header("Undefined", 3, 4, 0), "Left open."},
                          tb::report_G2(3, 2),
                          {"c.cstruct=3", "Plain text on a fresh slot.", "a.errcnt=0"}}));
}

TEST(BindingSetup, NoThreadBuffersMeansEveryCallGivesB2) {
  auto r = tt::run_in_child([] {
    allocate_dtably_interface(1, 0);
    dtably_ty a;
    get_dtably_defaults(&a);
    dtably(&a, "refused", 0);
  });
  EXPECT_EQ(r.status, returned);
  EXPECT_EQ(r.lines, tb::report_B2());
}

}  // namespace
