// Test support: one call of the engine on a fresh record, the capture of
// the lines it writes, code that may end the process run in a child, and
// the expected frames of error messages and input-error reports.
//
// Only the installed headers are used here, so that every test program can
// link it, whichever library it links.
#pragma once

#include <atomic>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <tably/tably.hpp>

namespace tt {

using lines = std::vector<std::string>;

// Attaches units 6 (standard output) and 0 (standard error) to temporary
// files for the lifetime of the object; lines() and err_lines() read what
// was written so far.  Further units can be captured with add_unit.
class capture {
 public:
  capture();
  ~capture();
  capture(const capture&) = delete;
  capture& operator=(const capture&) = delete;
  std::vector<std::string> lines();      // unit 6
  std::vector<std::string> err_lines();  // unit 0
  void add_unit(int unit);
  std::vector<std::string> unit_lines(int unit);

 private:
  struct slot {
    int unit;
    std::FILE* f;
  };
  std::vector<slot> slots_;
};

// Sends units (6 and 0 unless told otherwise) to the null device for the
// lifetime of the object, for tests that watch the engine's work rather
// than its output.  Afterwards the units are detached (units 0 and 6 are
// standard error and output again).
class null_units {
 public:
  explicit null_units(std::initializer_list<int32_t> units = {6, 0});
  ~null_units();
  null_units(const null_units&) = delete;
  null_units& operator=(const null_units&) = delete;

 private:
  std::FILE* f_;
  std::vector<int32_t> units_;
};

// ---- One call of the engine.

// The fields of a fresh record that a case sets; the others keep their
// defaults.
struct settings {
  int32_t line_len = 128;
  int32_t fpprec = 16;
  int32_t lstop = 3;
  int32_t tabspa = 10;
  int32_t dblev = 3;
};

// A fresh record with the settings.
tably_d_m::tably_ty record_with(const settings& s);

// Runs the text with the data in a fresh record and returns the lines of
// unit 6 (standard output, where both kinds of output go by default).
lines run(const settings& s, std::string_view text, const tably_d_m::tably_data& d = {});

// A whole case: the record's settings, the text and the arrays the case
// owns.  An absent array (nullopt) is not an empty one.
struct input {
  settings rec{};
  std::string text{};
  std::optional<std::vector<int32_t>> idat{};
  std::optional<std::vector<double>> rdat{};
  std::optional<std::vector<std::complex<double>>> zdat{};
  std::optional<std::vector<int32_t>> ix{};
  std::optional<std::string_view> ptext{};  // a literal, say
  // Views of the arrays present, for one call.
  tably_d_m::tably_data view() const;
};

inline lines run(const input& in) { return run(in.rec, in.text, in.view()); }

// A case of a table: its name, the call and exactly the lines of unit 6.
struct output_case {
  const char* name;
  input in;
  lines want;
};
// Runs the case and expects its lines (the failure names the case).
void check(const output_case& c);

// A case whose call ends with an input error: the detail lines of its report.
struct report_case {
  const char* name;
  input in;
  lines detail;
};
// Runs the case with lstop 4, so that the report does not stop the program,
// expects a report with exactly these detail lines, and returns the lines.
lines check_report(const report_case& c);

// Data of every kind, enough for any text a test checks: 64 elements of
// idat, rdat, zdat and ix (ix(1) is 1, so a repeated section runs once),
// matrices of 12 elements (imat 3 x 4, rmat 4 x 3, zmat 2 x 6) and an
// insert text.  d views them; the object must outlive its calls.
struct ample_data {
  ample_data();
  ample_data(const ample_data&) = delete;
  ample_data& operator=(const ample_data&) = delete;
  std::vector<int32_t> idat, ix, imat;
  std::vector<double> rdat, rmat;
  std::vector<std::complex<double>> zdat, zmat;
  tably_d_m::tably_data d;
};

// ---- Code that ends the process.

// Runs fn in a child process with units 6 and 0 both sent into one pipe.
// exited/status tell how the child ended: a child whose fn returns exits
// with status 77.
struct child_result {
  bool exited = false;
  int status = -1;
  std::vector<std::string> lines;
};
child_result run_in_child(const std::function<void()>& fn);

// ---- Files.

// A directory of this test program's own under the system's temporary
// directory, made on first use and removed when the program's tests are over
// (child processes that end the program leave it alone).  Files of tests go
// there, so that test programs running side by side (ctest -j, builds of
// their own) never share one.
const std::string& scratch_dir();

// Runs fn(t) for t = 0 to n - 1, each in a thread of its own; the threads
// start together, as far as they can.
template <class F>
void in_threads(int n, F fn) {
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < n; ++t)
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < n) std::this_thread::yield();
      fn(t);
    });
  for (auto& th : pool) th.join();
}

// ---- Lines.

// Reads a whole file into lines (without line ends).
std::vector<std::string> read_lines(std::FILE* f);
std::vector<std::string> split_lines(const std::string& s);

// Lines in brackets, one a line: a failure message that shows trailing blanks.
std::string join(const std::vector<std::string>& lines);
// True when `want` stands in `got` as a run of consecutive lines.
bool contains_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want);

inline std::string rep(char ch, int n) {
  return std::string(static_cast<std::size_t>(n < 0 ? 0 : n), ch);
}
// s right-justified in a field of w characters.
inline std::string rj(const std::string& s, int w) {
  return rep(' ', w - static_cast<int>(s.size())) + s;
}

inline lines cat(std::initializer_list<lines> parts) {
  lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Writes s as one line to the unit, as the engine does.
inline void put(int32_t unit, const std::string& s) {
  tably_d_m::write_line(unit, s.data(), s.size());
}

// ---- Error messages, as the documentation gives their frames.

// The dollar rule of a message at the line length.
inline std::string rule(int line_len = 128) { return rep('$', line_len); }
// The final line of a stopping message at line length 128.
inline const std::string final_line = "$$$$ Fatal error -- Program stopped. " + rep('$', 91);

inline std::string header(const std::string& name, int s, int p, int index) {
  return name + " reports error: Stop level=" + std::to_string(s) +
         " Print level=" + std::to_string(p) + " Error index=" + std::to_string(index);
}

// A printed message that does not stop: an empty line, the rule, the header,
// the body, the rule and an empty line.
inline lines message(const std::string& head, const lines& body, int line_len = 128) {
  return cat({{"", rule(line_len), head}, body, {rule(line_len), ""}});
}

// A stopping message at line length 128: the same opening, the body, the
// summary and the final line.
inline lines fatal(const std::string& head, const lines& body,
                   const lines& summary = {"There have been no errors prior to this one."}) {
  return cat({{"", rule(), head}, body, summary, {final_line}});
}

// The report of an input error in a call that goes on (lstop 4 or more):
// what was waiting in the line buffer when there was some, the engine's
// message with the excerpt of the text (quotes added here), the whole text
// and the detail lines.  The body of the message is one line from line
// length 72 on and is broken after "offending" at line length 40; other
// line lengths are not offered.
lines input_error_report(const std::optional<std::string>& pending, const std::string& excerpt,
                         const std::string& text, const lines& detail, int line_len = 128,
                         const std::string& name = "Undefined");

// The parts of the (first) input-error report among a unit's lines.
struct report_parts {
  bool found = false;                  // a report was found at all
  lines before;                        // the lines written before the report
  std::optional<std::string> pending;  // what was waiting in the line buffer
  std::string excerpt;                 // the excerpt line, quotes included
  std::string text;                    // the whole text, after "All of text"
  lines detail;                        // up to the closing rule or the summary
};
report_parts read_report(const lines& out);

}  // namespace tt
