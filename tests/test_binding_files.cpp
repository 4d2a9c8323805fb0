// Output files of a C record: the four tasks of open_dtably_files, the file
// name rules, close_dtably_files, and the reports O1, O2, C1 and C2.  The
// reports go through the binding's own record, whose statistics appear in
// the summary of a stopping message, so every case that reports runs in a
// child process.
#include <gtest/gtest.h>

#include <cerrno>

#include "test_binding.hpp"

using tt::cat;
using tt::header;
using tt::message;

namespace {

// Opens, writes and closes files through C records, and compares what arrives in each file with
// what reaches the captured standard output and standard error. open_dtably_files sets munit,
// eunit or both according to the task; dtably() then writes ordinary text to munit and $E34
// messages to eunit, and close_dtably_files closes the files behind them. Units 6 and 0 are
// standard output and standard error, which stay open. A child that reaches the end of its body
// exits with the status below, while one ended by a stopping report exits with 0.
constexpr int returned = 77;

const std::string& dir() { return tb::scratch_dir(); }

TEST(BindingFiles, Task3SendsBothOutputsToOneFileInOrder) {
  tt::capture cap;
  const std::string path = dir() + "/both.txt";
  dtably_ty e = tb::record("both");
  open_dtably_files(&e, 3, path.c_str());
  // One shared unit is what keeps the message between the two ordinary lines in the file. It must
  // be a new number, since 0 and 6 belong to the standard streams.
  EXPECT_EQ(e.munit, e.eunit);
  EXPECT_NE(e.munit, 0);
  EXPECT_NE(e.munit, 6);
  dtably(&e, "ordinary", 0);
  dtably(&e, "$E34A problem.", 0);
  dtably(&e, "after", 0);
  close_dtably_files(&e);
  EXPECT_EQ(tb::file_lines(path),
            cat({{"ordinary"}, message(header("both", 3, 4, 0), {"A problem."}), {"after"}}));
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_TRUE(cap.err_lines().empty());
}

TEST(BindingFiles, Task1TakesOrdinaryOutputAndReplacesAnExistingFile) {
  tt::capture cap;
  const std::string path = dir() + "/messages.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The old text is longer than the new, so a file opened without being emptied would still show
    // part of it after "new".
    std::fputs("old line 1\nold line 2\nold line 3\n", f);
    std::fclose(f);
  }
  dtably_ty e = tb::record("msgs");
  open_dtably_files(&e, 1, path.c_str());
  // Task 1 leaves the error unit at standard output, which is why the message below turns up in
  // cap.lines() and not in the file.
  EXPECT_EQ(e.eunit, 6);
  dtably(&e, "new", 0);
  dtably(&e, "$E34To the error unit.", 0);
  close_dtably_files(&e);
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"new"});
  EXPECT_EQ(cap.lines(), message(header("msgs", 3, 4, 0), {"To the error unit."}));
}

TEST(BindingFiles, Task2TakesErrorOutput) {
  tt::capture cap;
  const std::string path = dir() + "/errors.txt";
  dtably_ty e = tb::record("errs");
  open_dtably_files(&e, 2, path.c_str());
  // The reverse of task 1: only eunit moves to the file, and ordinary text stays on standard
  // output.
  EXPECT_EQ(e.munit, 6);
  dtably(&e, "ordinary", 0);
  dtably(&e, "$E34To the file.", 0);
  close_dtably_files(&e);
  EXPECT_EQ(tb::file_lines(path), message(header("errs", 3, 4, 0), {"To the file."}));
  EXPECT_EQ(cap.lines(), std::vector<std::string>{"ordinary"});
}

TEST(BindingFiles, Task0SendsErrorsToStandardErrorAndClosesNothing) {
  tt::capture cap;
  dtably_ty e = tb::record("zero");
  open_dtably_files(&e, 0, nullptr);  // the name is not read
  EXPECT_EQ(e.eunit, 0);
  EXPECT_EQ(e.munit, 6);
  dtably(&e, "ordinary", 0);
  dtably(&e, "$E34To standard error.", 0);
  // Both units are standard streams here, so the close has nothing to do, and the two calls after
  // it must still get through.
  close_dtably_files(&e);
  dtably(&e, "still open", 0);
  dtably(&e, "$E34Still standard error.", 0);
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"ordinary", "still open"}));
  EXPECT_EQ(cap.err_lines(), cat({message(header("zero", 3, 4, 0), {"To standard error."}),
                                  message(header("zero", 3, 4, 0), {"Still standard error."})}));
}

TEST(BindingFiles, StandardOutputAndStandardErrorAreNeverClosed) {
  const int32_t units[][2] = {{6, 6}, {0, 0}, {0, 6}, {6, 0}};  // munit, eunit
  for (const auto& k : units) {
    SCOPED_TRACE(std::to_string(k[0]) + " " + std::to_string(k[1]));
    tt::capture cap;
    dtably_ty e = tb::record();
    e.munit = k[0];
    e.eunit = k[1];
    close_dtably_files(&e);
    // Both units still reach their (captured) streams.
    dtably(&e, "ordinary", 0);
    // With stop index 0 the text goes to the message unit and only an empty line to the error
    // unit. For munit 0 and eunit 6, standard error gets "ordinary" and the text, while standard
    // output gets one empty line.
    dtably(&e, "$E04To the error unit.", 0);
    std::vector<std::string> on6, on0;
    (k[0] == 6 ? on6 : on0).push_back("ordinary");
    (k[0] == 6 ? on6 : on0).push_back("To the error unit.");
    (k[1] == 6 ? on6 : on0).push_back("");
    EXPECT_EQ(cap.lines(), on6);
    EXPECT_EQ(cap.err_lines(), on0);
  }
}

TEST(BindingFiles, EachOpenGetsItsOwnUnit) {
  dtably_ty a = tb::record(), b = tb::record();
  open_dtably_files(&a, 1, (dir() + "/a.txt").c_str());
  open_dtably_files(&b, 1, (dir() + "/b.txt").c_str());
  // Both files are open at the same time, so a shared number would mix their output, and closing a
  // would close b as well.
  EXPECT_NE(a.munit, b.munit);
  dtably(&a, "to a", 0);
  dtably(&b, "to b", 0);
  close_dtably_files(&a);
  dtably(&b, "b is still open", 0);
  close_dtably_files(&b);
  EXPECT_EQ(tb::file_lines(dir() + "/a.txt"), std::vector<std::string>{"to a"});
  EXPECT_EQ(tb::file_lines(dir() + "/b.txt"),
            (std::vector<std::string>{"to b", "b is still open"}));
}

TEST(BindingFiles, EveryCallIsFlushedToItsFile) {
  const std::string path = dir() + "/flushed.txt";
  dtably_ty e = tb::record();
  open_dtably_files(&e, 3, path.c_str());
  dtably(&e, "on disk before the close", 0);
  // Read while the file is still open: text left in a buffer would not be seen here.
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"on disk before the close"});
  close_dtably_files(&e);
}

// The error unit is flushed too when it is not the message unit: an error
// message is all on disk before its file is closed.
TEST(BindingFiles, TheErrorUnitIsFlushedAfterEveryCallToo) {
  tt::capture cap;
  const std::string path = dir() + "/errors-flushed.txt";
  dtably_ty e = tb::record();
  open_dtably_files(&e, 2, path.c_str());
  // If the two units were the same, the flush of the message unit would cover the error unit too
  // and the test would show nothing.
  ASSERT_NE(e.eunit, e.munit);
  dtably(&e, "$E34On disk before the close.", 0);
  const std::vector<std::string> before = tb::file_lines(path);
  close_dtably_files(&e);
  EXPECT_FALSE(before.empty());
  // Equal contents mean that the close added nothing, so the whole message, closing rule included,
  // was on disk before it.
  EXPECT_EQ(before, tb::file_lines(path));
}

TEST(BindingFiles, NamesLoseTrailingBlanksAnd128CharactersPass) {
  const std::string base = dir() + "/";
  // Fills the path up to exactly 128 characters, directory included, whatever the length of the
  // scratch directory.
  const std::string long128 = base + tt::rep('n', 128 - static_cast<int>(base.size()));
  struct name_case {
    std::string given, opened;
  };
  const name_case cases[] = {
      {long128, long128},
      {long128 + "    ", long128},  // the blanks go before the length counts
      {base + "trailing.txt   ", base + "trailing.txt"},
      {base + "inner blank.txt", base + "inner blank.txt"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.given);
    // The first two cases open the same file; removing it makes sure that the file read below was
    // written by this case.
    std::remove(k.opened.c_str());
    dtably_ty e = tb::record();
    open_dtably_files(&e, 1, k.given.c_str());
    dtably(&e, "named", 0);
    close_dtably_files(&e);
    EXPECT_EQ(tb::file_lines(k.opened), std::vector<std::string>{"named"});
  }
}

// A name is never cut: cut, it could name another file, which REPLACE would
// empty.  A name past 128 characters is reported as too long and nothing is
// opened or created.
TEST(BindingFiles, NameLongerThan128CharactersGivesO2AndOpensNothing) {
  const std::string base = dir() + "/";
  const std::string p = base + tt::rep('p', 128 - static_cast<int>(base.size()));
  ASSERT_EQ(p.size(), 128u);
  {
    std::FILE* f = std::fopen(p.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("keep me\n", f);
    std::fclose(f);
  }
  // 132 characters, of which the first 128 are exactly p. A name cut at the limit would therefore
  // open the existing file and empty it.
  const std::string name = p + ".log";
  auto r = tt::run_in_child([&] {
    dtably_ty e = tb::record();
    open_dtably_files(&e, 3, name.c_str());
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  // The second part is 33 + 132 + 57 characters with no blank after the
  // 28th: its first line is cut hard at 128, 95 characters into the name.
  EXPECT_EQ(
      r.lines,
      tt::fatal(header("open_dtably_files", 9, 9, 8),
                {"In a call to open_dtably_files, the OPEN statement with task=3, stat=" +
                     std::to_string(ENAMETOOLONG) + ", failed.",
                 "Possible cause is that the name '" + name.substr(0, 95),
                 name.substr(95) + "' is a non-existent or invalid file name or subdirectory."}));
  // The child works on the same file system, so the parent can see whether the failed open touched
  // p or created the long name.
  EXPECT_EQ(tb::file_lines(p), std::vector<std::string>{"keep me"});
  EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(BindingFiles, InvalidTaskGivesO1AndStops) {
  struct task_case {
    int task;
    std::vector<std::string> body;
  };
  // The bodies break at 128 characters. With task 5 the first line ends in "3 for" at exactly 128;
  // "-1" is one character longer, so "for" moves to the second line.
  const task_case cases[] = {
      {5,
       {"In a call to open_dtably_files, the TASK argument is 5, but it must be 0, 1, 2 or 3.  Use "
        "1 for messages, 2 for errors and 3 for",
        "both writing or closing the same file."}},
      {-1,
       {"In a call to open_dtably_files, the TASK argument is -1, but it must be 0, 1, 2 or 3.  "
        "Use "
        "1 for messages, 2 for errors and 3",
        "for both writing or closing the same file."}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.task);
    auto r = tt::run_in_child([&] {
      dtably_ty e = tb::record();
      open_dtably_files(&e, k.task, (dir() + "/never.txt").c_str());
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lines, tt::fatal(header("open_dtably_files", 9, 9, 7), k.body));
  }
}

TEST(BindingFiles, NameInAMissingDirectoryGivesO2InTwoPartsAndStops) {
  auto r = tt::run_in_child([] {
    dtably_ty e = tb::record();
    // The trailing blanks are gone from the name in the report as well. Its second part is 33 + 30
    // + 57 = 120 characters and so fits on one line.
    open_dtably_files(&e, 1, "/nonexistent-tably-dir/out.txt   ");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines,
            tt::fatal(header("open_dtably_files", 9, 9, 8),
                      {"In a call to open_dtably_files, the OPEN statement with task=1, stat=" +
                           std::to_string(ENOENT) + ", failed.",
                       "Possible cause is that the name '/nonexistent-tably-dir/out.txt' is a "
                       "non-existent or invalid file name or subdirectory."}));
}

TEST(BindingFiles, FailedClosesGiveC1AndC2AndTheProgramGoesOn) {
  const std::string c1 = "Close of file failed for error unit. Stat=" + std::to_string(EBADF) + ".";
  const std::string c2 =
      "Close of file failed for message unit. Stat=" + std::to_string(EBADF) + ".";
  struct close_case {
    int task;
    std::vector<std::string> lines;  // of the second close
  };
  // Only the units that the task sent to a file are closed, so task 1 can fail on the message unit
  // alone and task 2 on the error unit alone. With task 3 both fields hold one number, which is
  // reported as the message unit.
  const close_case cases[] = {
      {1, message(header("close_dtably_files", 3, 6, 10), {c2})},
      {2, message(header("close_dtably_files", 3, 6, 9), {c1})},
      {3, message(header("close_dtably_files", 3, 6, 10), {c2})},  // the shared unit once
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.task);
    auto r = tt::run_in_child([&] {
      dtably_ty e = tb::record();
      open_dtably_files(&e, k.task, (dir() + "/closed" + std::to_string(k.task) + ".txt").c_str());
      close_dtably_files(&e);
      // Marks the point between the two closes: the first must report nothing, so this line comes
      // first in the output.
      tb::note("closed once");
      close_dtably_files(&e);  // the record still holds the numbers of the closed units
      tb::note("goes on");
    });
    // Stop index 3 is below what ends the program by default, so the child runs to its end and
    // gives 77 instead of 0.
    EXPECT_EQ(r.status, returned);
    EXPECT_EQ(r.lines, cat({{"closed once"}, k.lines, {"goes on"}}));
  }
}

}  // namespace
