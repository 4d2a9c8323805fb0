// The cost of display widths: lines of UTF-8 text against lines of as many
// ASCII characters, through tably (a text broken into lines of 40 columns,
// a heading and its rows, a vector after pending text) and through the width
// helper alone.  A UTF-8 line may cost at most 1.5 times its ASCII
// counterpart; the ratios are printed after the runs.  Every case writes to
// /dev/null.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tably/tably.hpp"

namespace {

using namespace tably_d_m;

// Texts of the same number of characters: 64 each, words separated by
// blanks.  The UTF-8 ones mix accented letters (two bytes), Greek, symbols
// and CJK words (three bytes, two columns).
const std::string ascii_text = "Line breaking counts the columns of each word here, then breaks.";
const std::string utf8_text = "Größe °C µs Δt Ω: 名前 値 テスト データ, naïve café crème brûlée à la fin";
// Texts of one kind each: a few symbols, accented Latin, CJK (56 characters,
// 96 columns).
const std::string symbols_text = "Temperature T = 293.15 °C, step Δt = 0.5 µs, resistance 12 Ω ok";
const std::string latin_text = "Größe für naïve Kräfte über Äpfel: élan, façade, crème, brûlée.";
const std::string cjk_text = "名前 値 テスト データ 名前 値 テスト データ 名前 値 テスト データ 名前 値 テスト データ 名前 値";
const std::string ascii_heading = "$H|6RStep|10RT (oC)|10RDt (us)|8Rname|";
const std::string utf8_heading = "$H|6RStep|10RT (°C)|10RΔt (µs)|8R名前|";
const std::string ascii_row = "     1      20.5      0.25       7";
const std::string utf8_row = "     1      20.5      0.25    名前";
const std::string ascii_vector = "Values of xy:$W";
const std::string utf8_vector = "Werte von µ:$W";

std::FILE* null_stream() {
  static std::FILE* f = [] {
    std::FILE* s = std::fopen("/dev/null", "w");
    (void)attach_unit(6, s);
    return s;
  }();
  return f;
}

tably_ty record_40() {
  tably_ty e;
  e.line_len = 40;
  return e;
}

void text_lines(benchmark::State& state, const std::string& text) {
  null_stream();
  tably_ty e = record_40();
  for (auto _ : state) tably(e, text);
  state.SetItemsProcessed(state.iterations());
}

void table(benchmark::State& state, const std::string& heading, const std::string& row) {
  null_stream();
  tably_ty e;
  for (auto _ : state) {
    tably(e, heading);
    for (int r = 0; r < 8; ++r) tably(e, row);
    tably(e, "$B");
  }
}

void vector(benchmark::State& state, const std::string& text) {
  null_stream();
  static const std::vector<int32_t> v = {1, 22, 333, 4444, 55555, 1, 22, 333, 4444, 55555, 7, 8};
  tably_ty e = record_40();
  for (auto _ : state) tably(e, text, {.idat = v});
}

void width_only(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(detail::utf8::width(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(text_lines, ascii, ascii_text);
BENCHMARK_CAPTURE(text_lines, utf8, utf8_text);
BENCHMARK_CAPTURE(text_lines, symbols, symbols_text);
BENCHMARK_CAPTURE(text_lines, latin, latin_text);
BENCHMARK_CAPTURE(text_lines, cjk, cjk_text);
BENCHMARK_CAPTURE(table, ascii, ascii_heading, ascii_row);
BENCHMARK_CAPTURE(table, utf8, utf8_heading, utf8_row);
BENCHMARK_CAPTURE(vector, ascii, ascii_vector);
BENCHMARK_CAPTURE(vector, utf8, utf8_vector);
BENCHMARK_CAPTURE(width_only, ascii, ascii_text);
BENCHMARK_CAPTURE(width_only, utf8, utf8_text);

// Prints utf8 / ascii for each case after the runs.
class ratios : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.benchmark_name();
      const std::size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nUTF-8 against ASCII of as many characters:\n");
    for (const auto& [name, t] : times_) {
      const auto a = t.find("ascii");
      if (a == t.end() || a->second <= 0) continue;
      for (const auto& [kind, time] : t)
        if (kind != "ascii") std::printf("  %-12s %-8s %.2f\n", name.c_str(), kind.c_str(), time / a->second);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratios reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
