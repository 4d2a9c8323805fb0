// Test support: capture the lines the engine writes, run code that may end
// the process in a child, and build expected lines.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tt {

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

// Runs fn in a child process with units 6 and 0 both sent into one pipe.
// exited/status tell how the child ended: a child whose fn returns exits
// with status 77.
struct child_result {
  bool exited = false;
  int status = -1;
  std::vector<std::string> lines;
};
child_result run_in_child(const std::function<void()>& fn);

// Reads a whole file into lines (without line ends).
std::vector<std::string> read_lines(std::FILE* f);
std::vector<std::string> split_lines(const std::string& s);

// Lines in brackets, one a line: a failure message that shows trailing blanks.
std::string join(const std::vector<std::string>& lines);
// True when `want` stands in `got` as a run of consecutive lines.
bool contains_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want);

inline std::string rep(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

}  // namespace tt
