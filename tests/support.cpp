#include "support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tably/tably.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>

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

void on_exit() {
  if (in_test) {
    std::fputs("\nThe process ended during a test (a fatal stop outside run_in_child?)\n", stderr);
    std::fflush(nullptr);
    _exit(1);
  }
}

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

bool contains_in_order(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  return std::search(got.begin(), got.end(), want.begin(), want.end()) != got.end();
}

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

capture::capture() {
  add_unit(6);
  add_unit(0);
}

capture::~capture() {
  for (auto& s : slots_) {
    detach_unit(s.unit);
    std::fclose(s.f);
  }
}

void capture::add_unit(int unit) {
  std::FILE* f = std::tmpfile();
  attach_unit(unit, f);
  slots_.push_back({unit, f});
}

std::vector<std::string> capture::unit_lines(int unit) {
  for (auto& s : slots_)
    if (s.unit == unit) return read_lines(s.f);
  return {};
}

std::vector<std::string> capture::lines() { return unit_lines(6); }
std::vector<std::string> capture::err_lines() { return unit_lines(0); }

child_result run_in_child(const std::function<void()>& fn) {
  child_result r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    in_test = false;  // the child may end the process: that is what it is for
    close(fds[0]);
    std::FILE* f = fdopen(fds[1], "w");
    attach_unit(6, f);
    attach_unit(0, f);
    fn();
    flush_all_units();
    std::fflush(f);
    _exit(77);
  }
  close(fds[1]);
  std::string all;
  char chunk[4096];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.exited = WIFEXITED(st);
  r.status = r.exited ? WEXITSTATUS(st) : -1;
  r.lines = split_lines(all);
  return r;
}

}  // namespace tt
