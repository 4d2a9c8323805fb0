// Benchmarks of data printed where it lives: each case times tably on one
// layout or element type against tably on the layout or type it is
// measured by (the first variant over the second), in the same run:
//   - matrix_row_major:  $A of 1000 x 1000 reals viewed with row_major,
//                        over the same values stored by columns;
//   - vector_float:      $V of 10^6 floats over 10^6 doubles;
//   - matrix_int64:      $M of 1000 x 1000 int64_t over int32_t;
//   - matrix_summary:    $A of 2000 x 3000 reals summarised (max_items 1000),
//                        over $A of a 7 x 7 matrix printed whole.
// Every case writes to /dev/null.  Before anything is timed the outputs
// that must agree are compared (the same values in two layouts, int64_t
// and int32_t of the same values); a difference ends the program with
// status 1.  --check-only stops after the check.  At the end the program
// prints the ratio of each case.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tably/tably.hpp"

namespace {

using namespace tably_d_m;

constexpr int32_t mat_n = 1000;
constexpr int32_t vec_n = 1000000;

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Reals of magnitude 1 to 99.999 with either sign, as bench_tably's.
std::vector<double> make_reals(std::size_t n, uint64_t seed) {
  std::vector<double> v(n);
  for (auto& x : v) {
    uint64_t h = splitmix(seed);
    x = (1.0 + static_cast<double>(h % 98999) / 1000.0) * ((h >> 40) & 1 ? -1.0 : 1.0);
  }
  return v;
}

// The 1000 x 1000 reals stored by columns, and the same matrix stored by
// rows.
const std::vector<double>& by_columns() {
  static const std::vector<double> v = make_reals(std::size_t{mat_n} * mat_n, 1);
  return v;
}
const std::vector<double>& by_rows() {
  static const std::vector<double> v = [] {
    std::vector<double> r(by_columns().size());
    for (std::size_t i = 0; i < mat_n; ++i)
      for (std::size_t j = 0; j < mat_n; ++j) r[i * mat_n + j] = by_columns()[j * mat_n + i];
    return r;
  }();
  return v;
}

const std::vector<double>& doubles() {
  static const std::vector<double> v = make_reals(vec_n, 3);
  return v;
}
const std::vector<float>& floats() {
  static const std::vector<float> v(doubles().begin(), doubles().end());
  return v;
}

// Integers of up to seven digits with either sign, in both widths.
const std::vector<int32_t>& int32s() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> r(std::size_t{mat_n} * mat_n);
    uint64_t s = 2;
    for (auto& x : r) x = static_cast<int32_t>(splitmix(s) % 19999999) - 9999999;
    return r;
  }();
  return v;
}
const std::vector<int64_t>& int64s() {
  static const std::vector<int64_t> v(int32s().begin(), int32s().end());
  return v;
}

std::FILE* devnull() {
  static std::FILE* f = [] {
    std::FILE* g = std::fopen("/dev/null", "w");
    if (!g) {
      std::perror("/dev/null");
      std::exit(2);
    }
    return g;
  }();
  return f;
}

// Each writer has a record of its own; lstop 9: an input error shows in the
// output check instead of ending the program.
template <int Case>
tably_ty& record() {
  static tably_ty e = [] {
    tably_ty r;
    r.lstop = 9;
    return r;
  }();
  return e;
}

void row_major_a() {
  tably(record<1>(), "$D6$A", {.rmat = row_major(by_rows().data(), mat_n, mat_n)});
}
void column_major_a() {
  tably(record<2>(), "$D6$A", {.rmat = matrix_view<double>{by_columns().data(), mat_n, mat_n}});
}
void float_v() { tably(record<3>(), "$V", {.rdat = floats()}); }
void double_v() { tably(record<4>(), "$V", {.rdat = doubles()}); }
void int64_m() {
  tably(record<5>(), "$M", {.imat = matrix_view<int64_t>{int64s().data(), mat_n, mat_n}});
}
void int32_m() {
  tably(record<6>(), "$M", {.imat = matrix_view<int32_t>{int32s().data(), mat_n, mat_n}});
}

// A 2000 x 3000 matrix summarised (max_items 1000, edge_items 3: 7 rows and
// 7 columns shown), and a 7 x 7 matrix printed whole.
const std::vector<double>& big() {
  static const std::vector<double> v = make_reals(std::size_t{2000} * 3000, 5);
  return v;
}
tably_ty& summary_record() {
  static tably_ty e = [] {
    tably_ty r;
    r.lstop = 9;
    r.max_items = 1000;
    return r;
  }();
  return e;
}
void summary_a() {
  tably(summary_record(), "$D6$A", {.rmat = matrix_view<double>{big().data(), 2000, 3000}});
}
void small_a() {
  tably(record<7>(), "$D6$A", {.rmat = matrix_view<double>{big().data(), 7, 7, 1, 2000}});
}

using writer = void (*)();

struct bench_case {
  const char* name;
  const char* first_name;
  writer first;
  const char* by_name;
  writer by;
  bool same_output;  // the two must write the same bytes
};

const bench_case all_cases[] = {
    {"matrix_row_major", "row_major", row_major_a, "by_columns", column_major_a, true},
    {"vector_float", "float", float_v, "double", double_v, false},
    {"matrix_int64", "int64", int64_m, "int32", int32_m, true},
    {"matrix_summary", "2000x3000", summary_a, "7x7", small_a, false},
};

std::string output_of(writer w) {
  char* p = nullptr;
  std::size_t n = 0;
  std::FILE* f = open_memstream(&p, &n);
  (void)attach_unit(6, f);
  w();
  std::fflush(f);
  (void)attach_unit(6, devnull());
  std::fclose(f);
  std::string s(p, n);
  std::free(p);
  return s;
}

bool check(const bench_case& c) {
  const std::string a = output_of(c.first), b = output_of(c.by);
  if (a.empty() || b.empty()) {
    std::fprintf(stderr, "%s: no output\n", c.name);
    return false;
  }
  if (c.same_output && a != b) {
    std::fprintf(stderr, "%s: %s differs from %s\n", c.name, c.first_name, c.by_name);
    return false;
  }
  return true;
}

class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.iterations <= 0) continue;
      const double t =
          r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        ns[name] = t;
        median[name] = true;
      } else if (r.run_type == Run::RT_Iteration && !median.count(name)) {
        ns[name] = t;
      }
    }
  }
  std::map<std::string, double> ns;
  std::map<std::string, bool> median;
};

}  // namespace

int main(int argc, char** argv) {
  bool check_only = false;
  for (int k = 1; k < argc; ++k)
    if (std::string_view(argv[k]) == "--check-only") {
      check_only = true;
      for (int j = k; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  (void)attach_unit(6, devnull());
  // The data are made first, so that an instruction profile of a writer
  // (valgrind --tool=callgrind --toggle-collect='*row_major_a*' ... --check-only)
  // counts the printing alone.
  (void)by_rows(), (void)floats(), (void)int64s(), (void)big();
  bool ok = true;
  for (const auto& c : all_cases) ok = check(c) && ok;
  if (!ok) {
    std::fprintf(stderr, "output check failed: nothing was timed\n");
    return 1;
  }
  std::fprintf(stderr, "output check: the layouts and widths that must agree do\n");
  if (check_only) return 0;

  for (const auto& c : all_cases)
    for (const auto& [name, w] : {std::pair{c.first_name, c.first}, std::pair{c.by_name, c.by}}) {
      writer f = w;
      benchmark::RegisterBenchmark((std::string(c.name) + "/" + name).c_str(),
                                   [f](benchmark::State& st) {
                                     for (auto _ : st) f();
                                   })
          ->Unit(std::string_view(c.name) == "matrix_summary" ? benchmark::kMicrosecond
                                                              : benchmark::kMillisecond);
    }
  ratio_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nRatios (time of the first variant over the second):\n");
  for (const auto& c : all_cases) {
    const auto a = rep.ns.find(std::string(c.name) + "/" + c.first_name);
    const auto b = rep.ns.find(std::string(c.name) + "/" + c.by_name);
    if (a != rep.ns.end() && b != rep.ns.end())
      std::printf("  %-18s %s / %s  %.3f\n", c.name, c.first_name, c.by_name,
                  a->second / b->second);
  }
  benchmark::Shutdown();
  return 0;
}
