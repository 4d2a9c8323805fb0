// Line sinks and unit_capture: a sink gets exactly the lines a stream
// would, units 0 and 6 take sinks too, and a capture gives the unit back
// the binding it had.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "test_binding.hpp"

using namespace tably_d_m;

namespace {

using tt::put;

struct collected {
  std::vector<std::string> lines;
  int calls = 0;
  bool newline_seen = false;
};

void collect(void* user, const char* line, std::size_t n) {
  auto* c = static_cast<collected*>(user);
  ++c->calls;
  c->lines.emplace_back(line, n);
  if (c->lines.back().find('\n') != std::string::npos) c->newline_seen = true;
}

// The same calls on two records, one printing to a file, one to a sink:
// plain lines, broken lines, trailing blanks, empty lines, a message, a
// vector and a wide table whose later section comes at $B.
void print_everything(tably_ty& e) {
  const double r[] = {1.5, -2.25, 3.0, 4.125, 5.0, 6.5, 7.75, 8.0, 9.5, 10.25};
  const int32_t idat[] = {7, 12};
  tably(e, "Plain line with trailing blanks   $N$NAfter an empty line.");
  tably(
      e,
      "Each line of output is broken at a blank so that no line is longer than the line length.$N");
  tably(e, "$E34A message with index $I.", {.idat = idat});
  tably(e, "Vector:$V", {.rdat = r});
  tably(e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|");
  tably(e, "   1        a1        b1        c1        d1        e1");
  tably(e, "$B");
}

TEST(Sinks, ASinkGetsExactlyTheLinesAFileGets) {
  tt::capture cap;
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(attach_unit(7001, f), 0);
  collected c;
  ASSERT_EQ(attach_unit_sink(7002, collect, &c), 0);
  for (int32_t unit : {7001, 7002}) {
    tably_ty e;
    e.line_len = 40;
    e.munit = e.eunit = unit;
    print_everything(e);
  }
  const auto file = tt::read_lines(f);
  EXPECT_EQ(c.lines, file);
  EXPECT_EQ(c.calls, static_cast<int>(file.size()));
  EXPECT_FALSE(c.newline_seen);
  EXPECT_EQ(c.lines[0], "Plain line with trailing blanks   ");
  EXPECT_EQ(c.lines[1], "");
  EXPECT_TRUE(cap.lines().empty());
  detach_unit(7001);
  detach_unit(7002);
  std::fclose(f);
}

// detach_unit forgets the sink: the unit's lines go where an unknown unit's
// go.  Units 0 and 6 take sinks, and detaching them restores the standard
// streams.
TEST(Sinks, DetachForgetsASinkAndRestoresTheStandardStreams) {
  collected out, err, other;
  ASSERT_EQ(attach_unit_sink(6, collect, &out), 0);
  ASSERT_EQ(attach_unit_sink(0, collect, &err), 0);
  ASSERT_EQ(attach_unit_sink(7003, collect, &other), 0);
  tably_ty e;
  e.eunit = 0;
  e.lstop = 9;
  tably(e, "to unit 6$N");
  tably(e, "$E34to unit 0");
  put(7003, "to the sink");
  detach_unit(7003);
  put(7003, "after the detach");
  EXPECT_EQ(out.lines, std::vector<std::string>{"to unit 6"});
  EXPECT_EQ(err.lines, tt::cat({tt::message(tt::header("Undefined", 3, 4, 0), {"to unit 0"}),
                                {"after the detach"}}));
  EXPECT_EQ(other.lines, std::vector<std::string>{"to the sink"});
  EXPECT_EQ(unit_stream(6), nullptr);  // a sink has no stream
  detach_unit(6);
  detach_unit(0);
  EXPECT_EQ(unit_stream(6), stdout);
  EXPECT_EQ(unit_stream(0), stderr);
}

TEST(Sinks, CSinksAreRefusedOnlyForTheMostNegativeInt) {
  collected c;
  EXPECT_EQ(dtably_attach_sink(7004, collect, &c), 0);
  EXPECT_EQ(dtably_attach_sink(INT_MIN, collect, &c), EINVAL);
  put(7004, "through C");
  EXPECT_EQ(c.lines, std::vector<std::string>{"through C"});
  EXPECT_EQ(dtably_attach_sink(7004, nullptr, nullptr), 0);  // detaches
  EXPECT_EQ(unit_stream(7004), nullptr);
}

TEST(Capture, CollectsLinesEachFollowedByANewline) {
  tt::capture cap;
  {
    unit_capture c(6);
    tably_ty e;
    tably(e, "a$N$Nb");
    EXPECT_EQ(c.str(), "a\n\nb\n");
  }
  EXPECT_TRUE(cap.lines().empty());
}

// Each kind of previous binding comes back when the capture ends: a
// caller's stream, another capture, a file opened here (kept open
// meanwhile), and no binding at all.
TEST(Capture, RestoresThePreviousBinding) {
  tt::capture cap;
  std::FILE* f = std::tmpfile();
  ASSERT_EQ(attach_unit(7010, f), 0);
  put(7010, "before");
  {
    unit_capture outer(7010);
    put(7010, "outer 1");
    {
      unit_capture inner(7010);
      put(7010, "inner");
      EXPECT_EQ(inner.str(), "inner\n");
    }
    put(7010, "outer 2");
    EXPECT_EQ(outer.str(), "outer 1\nouter 2\n");
  }
  put(7010, "after");
  EXPECT_EQ(tt::read_lines(f), (std::vector<std::string>{"before", "after"}));
  detach_unit(7010);
  std::fclose(f);

  const std::string path = tb::scratch_dir() + "/captured_file.txt";
  int32_t status = 0;
  const int32_t unit = open_unit(path.c_str(), status);
  ASSERT_NE(unit, 0);
  put(unit, "file 1");
  {
    unit_capture c(unit);
    put(unit, "captured");
  }
  put(unit, "file 2");
  EXPECT_EQ(close_unit(unit), 0);
  EXPECT_EQ(tb::file_lines(path), (std::vector<std::string>{"file 1", "file 2"}));

  {
    unit_capture c(7011);
    put(7011, "captured");
    EXPECT_EQ(c.str(), "captured\n");
  }
  put(7011, "unknown again");
  EXPECT_EQ(cap.err_lines(), std::vector<std::string>{"unknown again"});
}

// Captures of one unit that end out of the order they began: every line
// goes to the innermost capture still alive, and once all have ended the
// unit has its own binding back.  Every order of three captures.
TEST(Capture, CapturesOfOneUnitMayEndInAnyOrder) {
  std::vector<int> order = {0, 1, 2};
  do {
    SCOPED_TRACE(::testing::Message() << "ending " << order[0] << order[1] << order[2]);
    tt::capture cap;  // the unit's own binding: a file
    std::optional<unit_capture> c[3];
    std::string want[3];
    bool alive[3] = {true, true, true};
    for (int k = 0; k < 3; ++k) {
      c[k].emplace(6);
      put(6, "begun " + std::to_string(k));
      want[k] = "begun " + std::to_string(k) + "\n";
    }
    std::vector<std::string> to_file;
    for (int k : order) {
      EXPECT_EQ(c[k]->str(), want[k]);
      c[k].reset();
      alive[k] = false;
      const std::string line = "after " + std::to_string(k);
      put(6, line);
      int inner = 2;
      while (inner >= 0 && !alive[inner]) --inner;
      if (inner >= 0)
        want[inner] += line + "\n";
      else
        to_file.push_back(line);
    }
    EXPECT_EQ(cap.lines(), to_file);
  } while (std::next_permutation(order.begin(), order.end()));
}

// close_unit while captures hold a unit opened here: the file is closed
// then, once, with the unit's first write error; the captures own nothing
// afterwards and close nothing when they end.
TEST(Capture, CloseUnitDuringACaptureClosesTheFileOnceWithItsError) {
  tt::capture cap;
  int32_t status = 0;
  const int32_t full = open_unit("/dev/full", status);
  ASSERT_NE(full, 0) << status;
  put(full, "cannot be written");
  EXPECT_EQ(flush_unit(full), ENOSPC);
  ASSERT_EQ(unit_error(full), ENOSPC);
  {
    unit_capture outer(full), inner(full);
    put(full, "captured");
    EXPECT_EQ(close_unit(full), ENOSPC);
    EXPECT_EQ(close_unit(full), EBADF);  // reported once
    put(full, "after the close");
    EXPECT_EQ(inner.str(), "captured\n");
    EXPECT_EQ(outer.str(), "");
  }
  EXPECT_EQ(close_unit(full), EBADF);
  EXPECT_EQ(cap.err_lines(), std::vector<std::string>{"after the close"});

  // A sound file: closed by close_unit (its lines are on the disk), and not
  // closed again when the capture ends.
  const std::string path = tb::scratch_dir() + "/closed_under_capture.txt";
  const int32_t unit = open_unit(path.c_str(), status);
  ASSERT_NE(unit, 0) << status;
  put(unit, "before the capture");
  {
    unit_capture c(unit);
    put(unit, "captured");
    EXPECT_EQ(close_unit(unit), 0);
    EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"before the capture"});
    int32_t again = 0;
    const int32_t other = open_unit(path.c_str(), again);  // may get the same FILE back
    ASSERT_NE(other, 0) << again;
    put(other, "reopened");
    EXPECT_EQ(close_unit(other), 0);
  }
  EXPECT_EQ(tb::file_lines(path), std::vector<std::string>{"reopened"});
}

// From inside a sink nothing waits for the lock its own thread holds: the
// queries answer, what would change its own unit does nothing and says so,
// tably() and dtably() return at once, and a line written to its own unit
// goes where unit 0's lines go.  Run in a child: a hang ends it by a signal.
struct inside_sink {
  int32_t self = 0, other = 0;
  std::FILE* other_stream = nullptr;
  dtably_ty* rec = nullptr;
  std::vector<std::string> lines, answers;
};

void ask_from_inside(void* user, const char* line, std::size_t n) {
  auto* s = static_cast<inside_sink*>(user);
  s->lines.emplace_back(line, n);
  if (s->lines.size() > 1) return;  // once
  auto answer = [&](const std::string& a) { s->answers.push_back(a); };
  answer(unit_stream(s->self) == nullptr ? "no stream" : "a stream");
  answer(unit_stream(s->other) == s->other_stream ? "the other stream" : "the other stream lost");
  answer("error " + std::to_string(unit_error(s->self)));
  std::FILE* f = std::tmpfile();
  answer("attach " + std::to_string(attach_unit(s->self, f)));
  answer("detach " + std::to_string(attach_unit(s->self, nullptr)));
  answer("sink " + std::to_string(attach_unit_sink(
                       s->self, [](void*, const char*, std::size_t) {}, nullptr)));
  detach_unit(s->self);
  answer("close " + std::to_string(close_unit(s->self)));
  {
    unit_capture c(s->self);
    put(s->self, "to itself");
    answer("captured [" + c.str() + "]");
  }
  tably_ty e;
  e.munit = s->other;
  tably(e, "by tably$N");
  dtably(s->rec, "by dtably$N", 0);
  put(s->other, "elsewhere");
  answer("flush " + std::to_string(flush_unit(s->self)));
  (void)flush_all_units();
  std::fclose(f);
}

TEST(Sinks, FromInsideItsSinkNothingWaitsForItself) {
  const auto r = tt::run_in_child([] {
    alarm(10);
    inside_sink s;
    dtably_ty rec = tb::record();
    rec.munit = 7021;
    s.self = 7020;
    s.other = 7021;
    s.other_stream = std::tmpfile();
    s.rec = &rec;
    (void)attach_unit(7021, s.other_stream);
    (void)attach_unit_sink(7020, ask_from_inside, &s);
    put(7020, "first");
    put(7020, "second");  // the sink is still in place
    detach_unit(7020);
    detach_unit(7021);
    for (const auto& a : s.answers) tb::note("%s", a.c_str());
    for (const auto& l : s.lines) tb::note("sink: %s", l.c_str());
    for (const auto& l : tt::read_lines(s.other_stream)) tb::note("other: %s", l.c_str());
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 77);
  const std::string deadlk = std::to_string(EDEADLK);
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{"to itself", "no stream", "the other stream", "error 0",
                                      "attach " + deadlk, "detach " + deadlk, "sink " + deadlk,
                                      "close " + deadlk, "captured []", "flush 0", "sink: first",
                                      "sink: second", "other: elsewhere"}));
}

// A C sink running inside dtably() (under the bridge's lock) asks its unit's
// error code, calls dtably() and the set-up and file operations: it gets
// its answer and the rest return at once.
struct c_inside {
  dtably_ty* rec = nullptr;
  dtably_ty fresh;
  int calls = 0;
  int error = -1, detach = 0;
};

extern "C" void c_ask_from_inside(void* user, const char* line, size_t n) {
  (void)line;
  (void)n;
  auto* s = static_cast<c_inside*>(user);
  if (s->calls++ > 0) return;
  s->error = dtably_unit_error(7030);
  dtably(s->rec, "nested call$N", 0);
  s->detach = dtably_attach_sink(7030, nullptr, nullptr);
  get_dtably_defaults(&s->fresh);
  close_dtably_files(s->rec);
  open_dtably_files(s->rec, 7, "x");  // would be report O1, which stops
  allocate_dtably_interface(1, 1);
  deallocate_dtably_interface();
}

TEST(Sinks, ACSinkInsideDtablyGetsItsAnswersAndNothingWaits) {
  const auto r = tt::run_in_child([] {
    alarm(10);
    c_inside s;
    std::memset(&s.fresh, 0, sizeof s.fresh);
    dtably_ty rec = tb::record("csink");
    rec.munit = 7030;
    s.rec = &rec;
    if (dtably_attach_sink(7030, c_ask_from_inside, &s) != 0) tb::note("not attached");
    dtably(&rec, "one$Ntwo", 0);
    tb::note("sink calls %d, error %d, detach %d, fresh cinit %d", s.calls, s.error, s.detach,
             static_cast<int>(s.fresh.cinit));
    dtably(&rec, "three", 0);  // the interface and the sink are as they were
    tb::note("sink calls %d", s.calls);
    (void)dtably_attach_sink(7030, nullptr, nullptr);
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 77);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"sink calls 2, error 0, detach " +
                                                   std::to_string(EDEADLK) + ", fresh cinit 0",
                                               "sink calls 3"}));
}

}  // namespace
