// Threads: 200 x 50 real matrices ($D6$A) printed by 1, 2, 4 and 8 threads at
// once (and by as many threads as the machine has cores, when that is fewer
// than 8), each thread with a record, a unit and a stream of its own (the
// null device), through three variants:
//   loop    a hand-written loop of std::to_chars and fwrite that shares
//           nothing between the threads: the ceiling;
//   tably   tably() on the thread's own record and unit;
//   dtably  dtably() on the thread's own C record, thread buffer and unit
//           (opened by open_dtably_files; the unit is flushed after every
//           call, as the binding does).
// Each thread prints the same number of matrices; the speedup of a variant
// at n threads is its matrices per second with n threads over those with
// one.  After the runs a table gives each variant's speedups and, for tably
// and dtably, their share of the loop's speedup at the same thread count.
// Before anything is timed, the bytes of each variant are compared with the
// loop's; a difference ends the program with status 1.  --check-only stops
// after the check.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tably/dtably.h"
#include "tably/tably.hpp"

namespace {

using namespace tably_d_m;

constexpr int32_t rows = 200, cols = 50;
constexpr int max_threads = 8;

// Reals of magnitude 1 to 99.999 with either sign: with 6 digits every
// element takes a fixed field of 9 with 5 decimals, in columns of 10.
const std::vector<double>& matrix() {
  static const std::vector<double> v = [] {
    std::vector<double> m(std::size_t{rows} * cols);
    uint64_t s = 12345;
    for (double& x : m) {
      s = s * 6364136223846793005ULL + 1442695040888963407ULL;
      const uint64_t h = s >> 17;
      x = (1.0 + static_cast<double>(h % 98999) / 1000.0) * ((h >> 30) & 1 ? -1.0 : 1.0);
    }
    m[0] = 1.0;
    m[1] = -99.999;
    return m;
  }();
  return v;
}

// ---- The loop.  Layout with line length 128: row labels "Row " and the
// index in 3 ("Row   1"), column labels "Col " and the index in 2; a corner
// of 8 blanks, then per column 2 blanks, the label and 2 blanks; 12 columns
// a block.

struct line_buf {
  char s[256];
  char* p = s;
  void blanks(int n) {
    std::memset(p, ' ', static_cast<std::size_t>(n));
    p += n;
  }
  void text(std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  }
  void int_right(int32_t v, int w) {
    char t[12];
    const auto r = std::to_chars(t, t + sizeof t, v);
    blanks(w - static_cast<int>(r.ptr - t));
    text(std::string_view(t, static_cast<std::size_t>(r.ptr - t)));
  }
  void fixed_right(double x, int w, int d) {
    char t[64];
    const auto r = std::to_chars(t, t + sizeof t, x, std::chars_format::fixed, d);
    blanks(w - static_cast<int>(r.ptr - t));
    text(std::string_view(t, static_cast<std::size_t>(r.ptr - t)));
  }
  void end(std::FILE* f) {
    *p++ = '\n';
    std::fwrite(s, 1, static_cast<std::size_t>(p - s), f);
    p = s;
  }
};

constexpr int per_block = 12;

void loop_matrix(std::FILE* f) {
  const double* a = matrix().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= cols; c0 += per_block) {
    const int32_t c1 = std::min(c0 + per_block - 1, cols);
    l.blanks(8);
    for (int32_t c = c0; c <= c1; ++c) {
      l.blanks(2);
      l.text("Col ");
      l.int_right(c, 2);
      l.blanks(2);
    }
    l.end(f);
    for (int32_t i = 1; i <= rows; ++i) {
      l.text("Row ");
      l.int_right(i, 3);
      for (int32_t c = c0; c <= c1; ++c)
        l.fixed_right(a[std::size_t(c - 1) * rows + std::size_t(i - 1)], 10, 5);
      l.end(f);
    }
  }
}

// ---- What each thread has of its own.

struct thread_own {
  std::FILE* loop_stream = nullptr;
  tably_ty rec;
  dtably_ty crec;
};
thread_own own[max_threads];

void tably_matrix(thread_own& o) {
  tably(o.rec, "$D6$A", {.rmat = matrix_view<double>{matrix().data(), rows, cols}});
}

void dtably_matrix(thread_own& o) {
  dtably(&o.crec, "$D6$A", m_rmat, rows, cols, matrix().data(), 0);
}

void loop_variant(thread_own& o) { loop_matrix(o.loop_stream); }

using writer = void (*)(thread_own&);
struct variant {
  const char* name;
  writer w;
};
const variant variants[] = {
    {"loop", loop_variant}, {"tably", tably_matrix}, {"dtably", dtably_matrix}};

std::FILE* null_stream() {
  std::FILE* f = std::fopen("/dev/null", "w");
  if (!f) {
    std::perror("/dev/null");
    std::exit(2);
  }
  return f;
}

void set_up() {
  allocate_dtably_interface(max_threads, max_threads);
  for (int t = 0; t < max_threads; ++t) {
    thread_own& o = own[t];
    o.loop_stream = null_stream();
    int32_t status = 0;
    o.rec.munit = open_unit("/dev/null", status);
    get_dtably_defaults(&o.crec);
    o.crec.cthread = t;
    open_dtably_files(&o.crec, 1, "/dev/null");
    if (o.rec.munit == 0 || o.crec.munit == 6) {
      std::fprintf(stderr, "no unit for thread %d\n", t);
      std::exit(2);
    }
  }
}

// ---- The output check: each variant's bytes, the loop's first.  The
// engine's units are captured for the check.

std::string loop_bytes() {
  char* p = nullptr;
  std::size_t n = 0;
  std::FILE* f = open_memstream(&p, &n);
  loop_matrix(f);
  std::fclose(f);
  std::string s(p, n);
  std::free(p);
  return s;
}

std::string engine_bytes(const variant& v, int32_t unit) {
  unit_capture c(unit);
  v.w(own[0]);
  return c.str();
}

bool check() {
  const std::string ref = loop_bytes();
  bool ok = std::count(ref.begin(), ref.end(), '\n') == 5 * (rows + 1);
  if (!ok)
    std::fprintf(stderr, "the loop wrote %zd lines\n", std::count(ref.begin(), ref.end(), '\n'));
  const std::pair<const variant*, int32_t> engine[] = {{&variants[1], own[0].rec.munit},
                                                       {&variants[2], own[0].crec.munit}};
  for (const auto& [v, unit] : engine) {
    if (engine_bytes(*v, unit) != ref) {
      std::fprintf(stderr, "%s differs from the loop\n", v->name);
      ok = false;
    }
  }
  return ok;
}

// ---- The speedups.

class speedup_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (!median && r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.run_name.function_name;  // variant
      const auto it = r.counters.find("matrices");
      if (it == r.counters.end()) continue;
      auto& slot = rate[name][static_cast<int>(r.threads)];
      if (median || slot.second == false) slot = {it->second.value, median};
    }
  }
  // variant -> threads -> (matrices per second, from a median)
  std::map<std::string, std::map<int, std::pair<double, bool>>> rate;
};

}  // namespace

int main(int argc, char** argv) {
  bool check_only = false;
  for (int k = 1; k < argc; ++k)
    if (std::string_view(argv[k]) == "--check-only") {
      check_only = true;
      for (int j = k; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
    }
  benchmark::Initialize(&argc, argv);
  set_up();
  if (!check()) {
    std::fprintf(stderr, "output check failed: nothing was timed\n");
    return 1;
  }
  std::fprintf(stderr, "output check: tably and dtably write the loop's bytes\n");
  if (check_only) return 0;

  std::vector<int> counts = {1, 2, 4, 8};
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  if (cores > 0 && cores < max_threads &&
      std::find(counts.begin(), counts.end(), cores) == counts.end())
    counts.push_back(cores);
  std::sort(counts.begin(), counts.end());
  // The variants side by side at each thread count, so that a change in the
  // machine's load meanwhile reaches all three alike.
  for (int n : counts) {
    for (const variant& v : variants) {
      writer w = v.w;
      benchmark::RegisterBenchmark(v.name,
                                   [w](benchmark::State& st) {
                                     thread_own& o = own[st.thread_index()];
                                     for (auto _ : st) w(o);
                                     st.counters["matrices"] =
                                         benchmark::Counter(static_cast<double>(st.iterations()),
                                                            benchmark::Counter::kIsRate);
                                   })
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond)
          ->Threads(n);
    }
  }
  speedup_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nSpeedups over one thread (in parentheses: the share of the loop's speedup):\n");
  std::printf("  %-8s", "threads");
  for (int n : counts) std::printf("  %12d", n);
  std::printf("\n");
  const auto& loop = rep.rate["loop"];
  for (const variant& v : variants) {
    const auto& r = rep.rate[v.name];
    if (!r.count(1)) continue;
    std::printf("  %-8s", v.name);
    for (int n : counts) {
      if (!r.count(n)) {
        std::printf("  %12s", "-");
        continue;
      }
      const double s = r.at(n).first / r.at(1).first;
      if (std::string_view(v.name) == "loop" || !loop.count(n) || !loop.count(1)) {
        std::printf("  %12.2f", s);
      } else {
        const double ls = loop.at(n).first / loop.at(1).first;
        std::printf("  %5.2f (%.2f)", s, s / ls);
      }
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
