/*
 * Runs tably with its output units on temporary files, /dev/null or a pipe to a forked child, and
 * hands what was printed back to the tests as vectors of lines. A check goes from a settings
 * record through run, which holds a capture while tably prints, to a comparison with the wanted
 * lines; error reports are first cut into parts by read_report. A flag shared by a gtest listener
 * and an exit handler turns an exit in the middle of a test into a failure.
 */
#include "support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tably/tably.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace tt {

using namespace tably_d_m;

namespace {

// A test that ends the process (a fatal message stops the program with
// status 0) would otherwise pass unseen: such an exit during a test fails.
std::atomic<bool> in_test{false};

class exit_guard : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { in_test = true; }
  void OnTestEnd(const ::testing::TestInfo&) override { in_test = false; }
};

// Runs from std::exit. _exit replaces the status, which may be 0, with 1, but skips the stdio
// cleanup, so the streams are flushed by hand first.
void on_exit() {
  if (in_test) {
    std::fputs("\nThe process ended during a test (a fatal stop outside run_in_child?)\n", stderr);
    std::fflush(nullptr);
    _exit(1);
  }
}

// Initialised before main, so the listener is in place when the first test starts; gtest takes
// ownership of it.
const bool guard_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new exit_guard);
  std::atexit(on_exit);
  return true;
}();

}  // namespace

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& x : lines) s += "[" + x + "]\n";
  return s;
}

// The wanted lines must be adjacent: {a, b, c} contains {b, c} but not {a, c}.
bool contains_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  return std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end();
}

// A final newline adds no empty line, while inner ones count: "a\n\nb\n" gives "a", "", "b", and
// an empty string gives no lines.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : s) {
    if (ch == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Reads the stream from its start, then seeks back to where it was, so the unit can go on writing
// after its earlier output.
std::vector<std::string> read_lines(std::FILE* f) {
  std::fflush(f);
  long pos = std::ftell(f);
  std::rewind(f);
  std::string all;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
  std::fseek(f, pos, SEEK_SET);
  return split_lines(all);
}

tably_ty record_with(const settings& s) {
  tably_ty e;
  e.line_len = s.line_len;
  e.fpprec = s.fpprec;
  e.lstop = s.lstop;
  e.tabspa = s.tabspa;
  e.dblev = s.dblev;
  return e;
}

// The capture must exist before tably prints; the lines are copied out before its destructor
// closes the files.
lines run(const settings& s, std::string_view text, const tably_data& d) {
  capture cap;
  tably_ty e = record_with(s);
  tably(e, text, d);
  return cap.lines();
}

void check(const output_case& c) {
  SCOPED_TRACE(c.name);
  const lines got = run(c.in);
  EXPECT_EQ(got, c.want) << join(got);
}

lines check_report(const report_case& c) {
  SCOPED_TRACE(c.name);
  input in = c.in;
  // read_report finds the header by its text, "Stop level=4" included, so this value and that text
  // must stay in step.
  in.rec.lstop = 4;
  const lines got = run(in);
  const report_parts r = read_report(got);
  EXPECT_TRUE(r.found) << join(got);
  EXPECT_EQ(r.detail, c.detail) << join(got);
  return got;
}

ample_data::ample_data() {
  for (int k = 0; k < 64; ++k) {
    idat.push_back(k % 7 == 0 ? -k * 1000 : k * 37);
    // Mixes zeros, fractions and negatives: k = 5 gives 0, k = 1 gives 0.5, k = 3 gives -37.5.
    rdat.push_back(k % 5 == 0 ? 0.0 : (k % 3 ? 1.0 / (k + 1) : -k * 12.5));
    zdat.emplace_back(k * 0.5, k % 4 ? -1.0 / (k + 1) : 0.0);
    ix.push_back(k == 0 ? 1 : k % 9 - 2);
  }
  for (int k = 0; k < 12; ++k) {
    imat.push_back(k * k - 20);
    rmat.push_back(k * 0.75 - 3);
    zmat.emplace_back(k, -k * 0.125);
  }
  // The views are taken only now, because push_back may move a vector's storage; the vectors must
  // not grow afterwards.
  d.idat = std::span<const int32_t>(idat);
  d.rdat = std::span<const double>(rdat);
  d.zdat = std::span<const std::complex<double>>(zdat);
  d.ix = std::span<const int32_t>(ix);
  d.imat = matrix_view<int32_t>{imat.data(), 3, 4};
  d.rmat = matrix_view<double>{rmat.data(), 4, 3};
  d.zmat = matrix_view<std::complex<double>>{zmat.data(), 2, 6};
  d.ptext = "inserted text";
}

// The result only points at the data, which must outlive it; an array that is not set keeps the
// default of tably_data.
tably_data input::view() const {
  tably_data d;
  if (idat) d.idat = std::span<const int32_t>(*idat);
  if (rdat) d.rdat = std::span<const double>(*rdat);
  if (zdat) d.zdat = std::span<const std::complex<double>>(*zdat);
  if (ix) d.ix = std::span<const int32_t>(*ix);
  d.ptext = ptext;
  return d;
}

lines input_error_report(const std::optional<std::string>& pending, const std::string& excerpt,
                         const std::string& text, const lines& detail, int line_len,
                         const std::string& name) {
  lines body = {"Error in inputs to tably.  The offending input text is near the end of:"};
  // The sentence has 71 characters; at length 40 it breaks after "offending", exactly 40
  // characters in. Other lengths below 72 have no wanted text here and fail the test.
  if (line_len == 40) {
    body = {"Error in inputs to tably.  The offending", "input text is near the end of:"};
  } else if (line_len < 72) {
    ADD_FAILURE() << "input_error_report: no body for line length " << line_len;
  }
  lines out;
  if (pending) out = {"", "", "Was getting ready to output:", *pending};
  return cat({out,
              {"", rule(line_len), header(name, 4, 8, 0)},
              body,
              {"\"" + excerpt + "\"", "All of text", text},
              detail,
              {rule(line_len), ""}});
}

namespace {

bool is_rule(const std::string& l) {
  return !l.empty() && l.find_first_not_of('$') == std::string::npos;
}

// Detail has no end mark of its own, so it runs up to the first line that can follow it: a rule,
// an error count or a fatal message.
bool ends_detail(const std::string& l) {
  return is_rule(l) || l == "There have been no errors prior to this one." ||
         l.rfind("Previously there have been ", 0) == 0 || l.rfind("$$$$ Fatal error -- ", 0) == 0;
}

}  // namespace

// The report's lines: ["", "", "Was getting ready to output:", pending,]
// "", rule, header, body..., excerpt, "All of text", text, detail...; a
// suppressed report has only the pending part, the excerpt, the text and
// the detail.
report_parts read_report(const lines& out) {
  report_parts r;
  // "All of text" after the excerpt, which is in quotes (a line of the
  // caller's that reads "All of text" has none before it).
  auto quoted = [](const std::string& l) {
    return l.size() >= 2 && l.front() == '"' && l.back() == '"';
  };
  // Starts at 1 and stops short of the last line, so that both the excerpt before and the text
  // after can be read.
  std::size_t a = 1;
  while (a + 1 < out.size() && !(out[a] == "All of text" && quoted(out[a - 1]))) ++a;
  if (a + 1 >= out.size()) {
    r.before = out;
    return r;
  }
  r.found = true;
  r.excerpt = out[a - 1];
  r.text = out[a + 1];
  for (std::size_t k = a + 2; k < out.size() && !ends_detail(out[k]); ++k)
    r.detail.push_back(out[k]);
  std::size_t start = a - 1;
  std::size_t h = a - 1;
  const std::string levels = " reports error: Stop level=4 Print level=8 Error index=0";
  auto is_header = [&](const std::string& l) {
    return l.size() >= levels.size() &&
           l.compare(l.size() - levels.size(), levels.size(), levels) == 0;
  };
  while (h > 0 && !is_header(out[h - 1])) --h;
  if (h > 0) {
    // Above the header stand a rule and an empty line, hence head - 2. A pending part adds four
    // lines: with the header at 6, the title is at 2, the pending line at 3 and the report starts
    // at 0.
    const std::size_t head = h - 1;
    start = head >= 2 ? head - 2 : 0;
    if (head >= 6 && out[head - 4] == "Was getting ready to output:") {
      r.pending = out[head - 3];
      start = head - 6;
    }
  } else {
    // No header means a suppressed report: the nearest pending title above the excerpt is taken,
    // and without one the report starts at the excerpt itself.
    for (std::size_t g = a - 1; g-- > 0;) {
      if (out[g] != "Was getting ready to output:") continue;
      if (g + 1 < a) r.pending = out[g + 1];
      start = g >= 2 ? g - 2 : 0;
      break;
    }
  }
  r.before.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start));
  return r;
}

capture::capture() {
  add_unit(6);
  add_unit(0);
}

// Each unit is detached before its file is closed, so no unit is left naming a closed stream.
capture::~capture() {
  for (auto& s : slots_) {
    detach_unit(s.unit);
    std::fclose(s.f);
  }
}

void capture::add_unit(int unit) {
  std::FILE* f = std::tmpfile();
  EXPECT_EQ(attach_unit(unit, f), 0);
  slots_.push_back({unit, f});
}

std::vector<std::string> capture::unit_lines(int unit) {
  for (auto& s : slots_)
    if (s.unit == unit) return read_lines(s.f);
  return {};
}

std::vector<std::string> capture::lines() { return unit_lines(6); }
std::vector<std::string> capture::err_lines() { return unit_lines(0); }

// All the units share one stream, so the destructor detaches every one before the single fclose.
null_units::null_units(std::initializer_list<int32_t> units)
    : f_(std::fopen("/dev/null", "w")), units_(units) {
  EXPECT_NE(f_, nullptr);
  for (int32_t u : units_) EXPECT_EQ(attach_unit(u, f_), 0);
}

null_units::~null_units() {
  for (int32_t u : units_) detach_unit(u);
  if (f_) std::fclose(f_);
}

child_result run_in_child(const std::function<void()>& fn) {
  child_result r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  scratch_dir();  // made by the parent, which removes what a child leaves there
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    in_test = false;  // the child may end the process: that is what it is for
    close(fds[0]);
    // One stream for both units keeps their lines in the order written.
    std::FILE* f = fdopen(fds[1], "w");
    (void)attach_unit(6, f);
    (void)attach_unit(0, f);
    fn();
    (void)flush_all_units();
    std::fflush(f);
    // 77 tells that fn returned, unlike a fatal stop with status 0; _exit also keeps the child out
    // of the parent's exit handlers.
    _exit(77);
  }
  // While the parent held this end open, the read loop below would never see the end of the pipe.
  close(fds[1]);
  std::string all;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  // Waiting comes after reading: a child that filled the pipe would block, and the two would wait
  // for each other.
  waitpid(pid, &st, 0);
  r.exited = WIFEXITED(st);
  // A child ended by a signal has no exit status and gets -1.
  r.status = r.exited ? WEXITSTATUS(st) : -1;
  r.lines = split_lines(all);
  return r;
}

// Made once, on the first call; if mkdtemp fails, /tmp itself is used.
const std::string& scratch_dir() {
  static const std::string d = [] {
    char tmpl[] = "/tmp/tably_test_XXXXXX";
    const char* p = mkdtemp(tmpl);
    return p ? std::string(p) : std::string("/tmp");
  }();
  return d;
}

namespace {

class scratch_cleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    // The fallback directory is shared with the rest of the system and must not be removed.
    if (scratch_dir() != "/tmp") std::filesystem::remove_all(scratch_dir());
  }
};
::testing::Environment* const scratch_env =
    ::testing::AddGlobalTestEnvironment(new scratch_cleanup);

}  // namespace

}  // namespace tt
