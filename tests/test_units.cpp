// The units table: units that share a home slot, the most negative integer
// (no unit), a full table, the error codes the operations return, and the
// error code of a unit's first failed write.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "test_binding.hpp"

using namespace tably_d_m;
using tt::header;
using tt::message;

namespace {

using tt::put;

// Streams of the test's own, released at the end.
struct streams {
  std::vector<std::FILE*> f;
  std::FILE* add() {
    f.push_back(std::tmpfile());
    return f.back();
  }
  ~streams() {
    for (auto* x : f) std::fclose(x);
  }
};

// Units 256 apart share a home slot; each must still reach its own stream
// when others around it come and go.
TEST(Units, UnitsSharingAHomeSlotKeepTheirOwnStreams) {
  tt::capture cap;
  streams s;
  const int32_t units[] = {1000, 1256, 1512, 1768, 1001};
  std::FILE* f[5];
  for (int i = 0; i < 5; ++i) {
    f[i] = s.add();
    ASSERT_EQ(attach_unit(units[i], f[i]), 0);
  }
  detach_unit(1256);
  for (int i = 0; i < 5; ++i) put(units[i], "to " + std::to_string(units[i]));
  ASSERT_EQ(attach_unit(1256, f[1]), 0);  // back, in whatever slot is free
  put(1256, "again");
  EXPECT_EQ(tt::read_lines(f[0]), std::vector<std::string>{"to 1000"});
  EXPECT_EQ(tt::read_lines(f[1]), std::vector<std::string>{"again"});
  EXPECT_EQ(tt::read_lines(f[2]), std::vector<std::string>{"to 1512"});
  EXPECT_EQ(tt::read_lines(f[3]), std::vector<std::string>{"to 1768"});
  EXPECT_EQ(tt::read_lines(f[4]), std::vector<std::string>{"to 1001"});
  EXPECT_EQ(cap.err_lines(), std::vector<std::string>{"to 1256"});  // detached: standard error
  for (int32_t u : units) detach_unit(u);
}

// The most negative integer is no unit (the table marks its free slots
// with it): attaching it would hand the stream to the next unit opened.
// Every way of binding it is refused with EINVAL.
TEST(Units, TheMostNegativeIntegerIsRefusedWithEinval) {
  tt::capture cap;
  streams s;
  std::FILE* f = s.add();
  EXPECT_EQ(attach_unit(INT32_MIN, f), EINVAL);
  EXPECT_EQ(attach_unit(INT32_MIN, nullptr), EINVAL);
  EXPECT_EQ(attach_unit_sink(
                INT32_MIN, [](void*, const char*, std::size_t) {}, nullptr),
            EINVAL);
  EXPECT_EQ(dtably_attach_sink(
                INT32_MIN, [](void*, const char*, std::size_t) {}, nullptr),
            EINVAL);
  EXPECT_THROW(unit_capture c(INT32_MIN), std::invalid_argument);
  const std::string path = tb::scratch_dir() + "/after_marker.txt";
  int32_t status = -1;
  const int32_t unit = open_unit(path.c_str(), status);
  ASSERT_NE(unit, 0);
  put(unit, "to the file");
  put(INT32_MIN, "to no unit");
  EXPECT_EQ(close_unit(unit), 0);
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"to the file"});
  EXPECT_EQ(cap.err_lines(), std::vector<std::string>{"to no unit"});
  EXPECT_TRUE(tt::read_lines(f).empty());
}

// Besides 0 and 6 there are 256 units.  When all are in use, attaching and
// opening say so and touch nothing; units 0 and 6 go on.
TEST(Units, AFullTableRefusesClearlyAndLosesNothing) {
  tt::capture cap;
  std::vector<int32_t> taken;
  for (int32_t u = 20000; attach_unit(u, stdout) == 0; ++u) taken.push_back(u);
  EXPECT_EQ(taken.size(), 256u);
  const std::string path = tb::scratch_dir() + "/full_table.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("before\n", f);
    std::fclose(f);
  }
  int32_t status = 0;
  EXPECT_EQ(open_unit(path.c_str(), status), 0);
  EXPECT_EQ(status, EMFILE);
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"before"});  // not emptied
  EXPECT_EQ(attach_unit(19999, stdout), EMFILE);
  EXPECT_EQ(attach_unit_sink(
                19999, [](void*, const char*, std::size_t) {}, nullptr),
            EMFILE);
  EXPECT_EQ(dtably_attach_sink(
                19999, [](void*, const char*, std::size_t) {}, nullptr),
            EMFILE);
  EXPECT_THROW(unit_capture c(19999), std::length_error);
  EXPECT_EQ(unit_stream(19999), nullptr);  // none of them bound it

  // Through the binding: report O2 with the status, then the program goes
  // on (with the handler returning) and the record's units are unchanged.
  static int stops = 0;
  const stop_handler before = set_stop_handler([](const stop_info&) { ++stops; });
  dtably_ty e = tb::record();
  open_dtably_files(&e, 1, path.c_str());
  set_stop_handler(before);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(e.munit, 6);
  EXPECT_TRUE(tt::contains_in_order(
      cap.lines(), {"In a call to open_dtably_files, the OPEN statement with task=1, stat=" +
                        std::to_string(EMFILE) + ", failed."}));

  put(6, "unit 6 still works");
  EXPECT_EQ(cap.lines().back(), "unit 6 still works");
  detach_unit(taken.back());
  taken.pop_back();
  const int32_t unit = open_unit(path.c_str(), status);
  EXPECT_NE(unit, 0);
  EXPECT_EQ(close_unit(unit), 0);
  for (int32_t u : taken) detach_unit(u);
}

// Attaching a unit opened here to another stream closes the file first:
// its lines reach the disk and the stream is not left open.
TEST(Units, AttachingOverAnOpenedFileClosesIt) {
  streams s;
  const std::string path = tb::scratch_dir() + "/replaced.txt";
  int32_t status = 0;
  const int32_t unit = open_unit(path.c_str(), status);
  ASSERT_NE(unit, 0);
  put(unit, "written before the attach");
  std::FILE* f = s.add();
  ASSERT_EQ(attach_unit(unit, f), 0);
  put(unit, "to the new stream");
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"written before the attach"});
  EXPECT_EQ(tt::read_lines(f), std::vector<std::string>{"to the new stream"});
  EXPECT_EQ(close_unit(unit), 0);  // the caller's stream is not closed
  EXPECT_GE(std::fputs("still open\n", f), 0);
}

TEST(Units, ClosingAnUnknownUnitIsEBADF) { EXPECT_EQ(close_unit(987654), EBADF); }

// A full disk: the first failed write or flush is kept, close_unit returns
// it, and a new binding starts clean.
TEST(UnitErrors, FullDiskIsReportedByUnitErrorAndClose) {
  int32_t status = 0;
  const int32_t unit = open_unit("/dev/full", status);
  ASSERT_NE(unit, 0);
  EXPECT_EQ(unit_error(unit), 0);
  tably_ty e;
  e.munit = unit;
  tably(e, "one line$N");
  EXPECT_EQ(flush_unit(unit), ENOSPC);
  EXPECT_EQ(unit_error(unit), ENOSPC);
  tably(e, "another line$N");
  EXPECT_EQ(close_unit(unit), ENOSPC);
  EXPECT_EQ(unit_error(unit), 0);  // the unit is gone

  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(attach_unit(4321, full), 0);
  put(4321, "lost");
  EXPECT_EQ(flush_unit(4321), ENOSPC);
  EXPECT_EQ(unit_error(4321), ENOSPC);
  std::FILE* ok = std::tmpfile();
  ASSERT_EQ(attach_unit(4321, ok), 0);  // a new binding: no error yet
  EXPECT_EQ(unit_error(4321), 0);
  detach_unit(4321);
  std::fclose(ok);
  std::fclose(full);
}

// The flushes return their error: 0 for a sound stream, the errno of the
// flush that failed (kept as the unit's error too); flush_all_units the
// first that failed.  A flush with nothing pending succeeds.
TEST(UnitErrors, FlushesReturnTheErrorOfTheFlushThatFailed) {
  tt::capture cap;
  streams s;
  std::FILE* ok = s.add();
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(attach_unit(4331, ok), 0);
  ASSERT_EQ(attach_unit(4332, full), 0);
  put(4331, "to the sound stream");
  EXPECT_EQ(flush_unit(4331), 0);
  EXPECT_EQ(flush_unit(987655), 0);  // names nothing: unit 0's stream, sound
  put(4332, "to the full disk");
  EXPECT_EQ(flush_all_units(), ENOSPC);
  EXPECT_EQ(unit_error(4332), ENOSPC);
  EXPECT_EQ(flush_all_units(), 0);  // nothing left to write
  EXPECT_EQ(flush_unit(4332), 0);
  EXPECT_EQ(unit_error(4332), ENOSPC);  // the first error stays
  EXPECT_EQ(tt::read_lines(ok), std::vector<std::string>{"to the sound stream"});
  detach_unit(4331);
  detach_unit(4332);
  std::fclose(full);
}

// Through the binding: writes that fail are not silent.  The close reports
// C2 with the status of the full disk, and the program goes on.
TEST(UnitErrors, CloseOfAFullFileGivesC2) {
  auto r = tt::run_in_child([] {
    dtably_ty e = tb::record();
    open_dtably_files(&e, 1, "/dev/full");
    for (int k = 0; k < 3; ++k) dtably(&e, "A line for the full disk.", 0);
    tb::note("unit error %d", dtably_unit_error(e.munit));
    close_dtably_files(&e);
    tb::note("goes on");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 77);
  EXPECT_EQ(r.lines, tt::cat({{"unit error " + std::to_string(ENOSPC)},
                              message(header("close_dtably_files", 3, 6, 10),
                                      {"Close of file failed for message unit. Stat=" +
                                       std::to_string(ENOSPC) + "."}),
                              {"goes on"}}));
}

}  // namespace
