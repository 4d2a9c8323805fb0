// The full differential run of the library's decimal conversion against
// the field rules written with std::to_chars alone: values 0 to N - 1 of the
// sequence in tests/fields_reference.hpp (the test suite runs the first
// 300,000), each in its five fields, on every core.
//
//   tably_diff_full [N [threads [first]]]      N defaults to 10^9
//
// Prints the values and fields tried and the differences found (each of the
// first 20 in full); the exit status is 1 when there is any.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fields_reference.hpp"

namespace ref = fields_reference;

int main(int argc, char** argv) {
  const uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000ULL;
  unsigned threads =
      argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : std::thread::hardware_concurrency();
  const uint64_t first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 0;
  if (threads == 0) threads = 1;

  std::atomic<uint64_t> fields{0}, differences{0};
  std::mutex print;
  const auto t0 = std::chrono::steady_clock::now();
  auto work = [&](unsigned t) {
    uint64_t nf_local = 0;
    for (uint64_t i = first + t; i < first + n; i += threads) {
      const ref::diff_case c = ref::diff_case_at(i);
      ref::field fs[5];
      const int nf = ref::fields_of(i, c, fs);
      for (int k = 0; k < nf; ++k) {
        ++nf_local;
        const std::string a = ref::ours(fs[k], c.x), b = ref::real(fs[k], c.x);
        if (a == b) continue;
        if (differences.fetch_add(1) < 20) {
          std::lock_guard<std::mutex> hold(print);
          std::printf("case %" PRIu64
                      ": kind %d w %d d %d m %d x %a (%.17g)\n  ours \"%s\"\n  ref  \"%s\"\n",
                      i, int(fs[k].kind), fs[k].w, fs[k].d, fs[k].m, c.x, c.x, a.c_str(),
                      b.c_str());
        }
      }
    }
    fields += nf_local;
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work, t);
  for (auto& th : pool) th.join();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("values %" PRIu64 " to %" PRIu64 ": %" PRIu64 " values, %" PRIu64 " fields, %" PRIu64
              " differences, %.0f s on %u threads\n",
              first, first + n - 1, n, fields.load(), differences.load(), s, threads);
  return differences.load() == 0 ? 0 : 1;
}
