// Line sinks and unit_capture: a sink gets exactly the lines a stream
// would, units 0 and 6 take sinks too, and a capture gives the unit back
// the binding it had.
#include <gtest/gtest.h>

#include <climits>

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
  tably(e, "Each line of output is broken at a blank so that no line is longer than the line length.$N");
  tably(e, "$E34A message with index $I.", {.idat = idat});
  tably(e, "Vector:$V", {.rdat = r});
  tably(e, "$H|4RN|10Ra|10Rb|10Rc|10Rd|10Re|");
  tably(e, "   1        a1        b1        c1        d1        e1");
  tably(e, "$B");
}

TEST(Sinks, ASinkGetsExactlyTheLinesAFileGets) {
  tt::capture cap;
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(attach_unit(7001, f));
  collected c;
  attach_unit_sink(7002, collect, &c);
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
  attach_unit_sink(6, collect, &out);
  attach_unit_sink(0, collect, &err);
  attach_unit_sink(7003, collect, &other);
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

TEST(Sinks, CSinksAreRefusedOnlyForTheFreeSlotMarker) {
  collected c;
  EXPECT_EQ(dtably_attach_sink(7004, collect, &c), 0);
  EXPECT_EQ(dtably_attach_sink(INT_MIN, collect, &c), -1);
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
  ASSERT_TRUE(attach_unit(7010, f));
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

// A sink that prints anyway (against the rule) must not wait for the lock
// its own thread holds: a line it writes to its own unit goes where unit 0's
// lines go (straight to the standard error stream when unit 0's own sink is
// the one running); a line to another unit goes there as usual.
struct echoing {
  int32_t self = 0;
  int32_t other = 0;
  std::vector<std::string> lines;
};

void echo(void* user, const char* line, std::size_t n) {
  auto* s = static_cast<echoing*>(user);
  s->lines.emplace_back(line, n);
  if (s->lines.size() > 1) return;  // once
  tably_ty e, f;
  e.munit = s->self;
  tably(e, "echo to itself$N");
  f.munit = s->other;
  tably(f, "echo elsewhere$N");
  flush_unit(s->self);
  flush_all_units();
}

TEST(Sinks, ASinkThatPrintsToItsOwnUnitDoesNotHang) {
  tt::capture cap;
  std::FILE* f = std::tmpfile();
  ASSERT_TRUE(attach_unit(7021, f));
  echoing s{7020, 7021, {}};
  attach_unit_sink(7020, echo, &s);
  put(7020, "first");
  put(7020, "second");
  EXPECT_EQ(s.lines, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(cap.err_lines(), std::vector<std::string>{"echo to itself"});
  EXPECT_EQ(tt::read_lines(f), std::vector<std::string>{"echo elsewhere"});
  detach_unit(7020);
  detach_unit(7021);
  std::fclose(f);
}

}  // namespace
