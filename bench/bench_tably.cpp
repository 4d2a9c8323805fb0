// Benchmarks of tably against baselines that write byte for byte the same
// output: the floor (std::to_chars, memcpy into a line buffer, one fwrite
// per line), snprintf with the same widths, and fmt::format_to.  Every case
// writes to /dev/null.  Before anything is timed, each baseline's output is
// compared with tably's; a difference ends the program with status 1.  After
// the runs the ratios are printed.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tably/tably.hpp"
#ifdef TABLY_BENCH_DTABLY
#include "tably/dtably.h"
#endif

namespace {

using namespace tably_d_m;

// ---------------------------------------------------------------- data

constexpr int32_t mat_n = 1000;     // rows and columns of the matrices
constexpr int32_t vec_n = 1000000;  // elements of the vector

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Reals of magnitude 1 to 99.999 with either sign: the field chosen for them
// does not depend on which values come out (see the widths below).
std::vector<double> make_reals(std::size_t n, uint64_t seed) {
  std::vector<double> v(n);
  for (auto& x : v) {
    uint64_t h = splitmix(seed);
    x = (1.0 + static_cast<double>(h % 98999) / 1000.0) * ((h >> 40) & 1 ? -1.0 : 1.0);
  }
  v[0] = 1.0;      // smallest magnitude
  v[1] = -99.999;  // largest magnitude, negative
  return v;
}

// Integers of up to seven digits with either sign.
std::vector<int32_t> make_ints(std::size_t n, uint64_t seed) {
  std::vector<int32_t> v(n);
  for (auto& x : v) x = static_cast<int32_t>(splitmix(seed) % 19999999) - 9999999;
  v[0] = -9999999;
  return v;
}

const std::vector<double>& rmat_data() {
  static const std::vector<double> v = make_reals(std::size_t{mat_n} * mat_n, 1);
  return v;
}
const std::vector<int32_t>& imat_data() {
  static const std::vector<int32_t> v = make_ints(std::size_t{mat_n} * mat_n, 2);
  return v;
}
const std::vector<double>& vec_data() {
  static const std::vector<double> v = make_reals(vec_n, 3);
  return v;
}
const std::vector<int32_t>& ivec_data() {
  static const std::vector<int32_t> v = make_ints(vec_n, 4);
  return v;
}

// The short message: its values and the widths of its automatic fields with
// the default 16 digits (293.15 in a fixed field of 17 with 13 decimals,
// 45.5 in 17 with 14).
const double msg_r[2] = {293.15, 45.5};
const int32_t msg_i[1] = {12};
constexpr std::string_view msg_text = "T=$R  H=$R, NS=$I$N";

// Layout of the tables with the default line length 128, worked out from
// the data: labels "Row    1" and "Col    1" are 8 wide (prefix of 4 and an
// index field of 4), so every column is at least 9 wide.
//  - $A with 6 digits: magnitudes 1 to 99.999, negatives present: a fixed
//    field of 9 with 5 decimals; columns of 10, (128 - 8) / 10 = 12 a block,
//    one blank before each heading.
//  - $M: seven digits and a sign: columns of 9, 13 a block, no blank before
//    a heading.
//  - $V with 16 digits: a fixed field of 19 with 15 decimals, elements of
//    20, labels of 8 ("1000000" and the colon), (128 - 8) / 20 = 6 a line.
//  - $W: seven digits and a sign, elements of 9 (one blank, the sign, seven
//    digits), labels of 8, (128 - 8) / 9 = 13 a line.  The vector starts a
//    line, so every line is labelled.
constexpr int lab_w = 8;  // row label width
constexpr int idx_w = 4;  // index field of a label
constexpr int a_iw = 10, a_w = 9, a_d = 5, a_pre = 1, a_n = 12;
constexpr int m_iw = 9, m_pre = 0, m_n = 13;
constexpr int v_w = 19, v_d = 15, v_lab = 8, v_n = 6;
constexpr int w_iw = 9, w_n = 13;

// ---------------------------------------------------------------- sinks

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

// A line assembled in a fixed buffer and written with one fwrite.
struct line_buf {
  char s[1024];
  char* p = s;
  void end(std::FILE* f) {
    *p++ = '\n';
    std::fwrite(s, 1, static_cast<std::size_t>(p - s), f);
    p = s;
  }
};

// ---------------------------------------------------------------- floor

inline void blanks(line_buf& l, int n) {
  if (n <= 0) return;
  std::memset(l.p, ' ', static_cast<std::size_t>(n));
  l.p += n;
}

// v right-justified in w characters, digits from std::to_chars (a little
// faster than a loop of divisions by ten).
inline void int_right(line_buf& l, int32_t v, int w) {
  char t[12];
  auto r = std::to_chars(t, t + sizeof t, v);
  int n = static_cast<int>(r.ptr - t);
  blanks(l, w - n);
  std::memcpy(l.p, t, static_cast<std::size_t>(n));
  l.p += n;
}

inline void fixed_right(line_buf& l, double x, int w, int d) {
  char t[64];
  auto r = std::to_chars(t, t + sizeof t, x, std::chars_format::fixed, d);
  int n = static_cast<int>(r.ptr - t);
  blanks(l, w - n);
  std::memcpy(l.p, t, static_cast<std::size_t>(n));
  l.p += n;
}

inline void text(line_buf& l, std::string_view s) {
  std::memcpy(l.p, s.data(), s.size());
  l.p += s.size();
}

// Heading line of the block of columns c0..c1: corner, then per column the
// blanks before the heading, the heading, and blanks to the column's end.
template <class Label>
void heading(line_buf& l, std::FILE* f, int32_t c0, int32_t c1, int iw, int pre, Label label) {
  blanks(l, lab_w + 1);
  for (int32_t c = c0; c <= c1; ++c) {
    blanks(l, pre);
    label(l, c);
    blanks(l, iw - pre - lab_w);
  }
  l.end(f);
}

void floor_label(line_buf& l, std::string_view prefix, int32_t i) {
  text(l, prefix);
  int_right(l, i, idx_w);
}

void floor_matrix_real(std::FILE* f) {
  const double* a = rmat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += a_n) {
    int32_t c1 = std::min(c0 + a_n - 1, mat_n);
    heading(l, f, c0, c1, a_iw, a_pre, [](line_buf& b, int32_t c) { floor_label(b, "Col ", c); });
    for (int32_t i = 1; i <= mat_n; ++i) {
      floor_label(l, "Row ", i);
      for (int32_t c = c0; c <= c1; ++c)
        fixed_right(l, a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)], a_iw, a_d);
      l.end(f);
    }
  }
}

void floor_matrix_int(std::FILE* f) {
  const int32_t* a = imat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += m_n) {
    int32_t c1 = std::min(c0 + m_n - 1, mat_n);
    heading(l, f, c0, c1, m_iw, m_pre, [](line_buf& b, int32_t c) { floor_label(b, "Col ", c); });
    for (int32_t i = 1; i <= mat_n; ++i) {
      floor_label(l, "Row ", i);
      for (int32_t c = c0; c <= c1; ++c)
        int_right(l, a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)], m_iw);
      l.end(f);
    }
  }
}

void floor_vector(std::FILE* f) {
  const double* v = vec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += v_n) {
    int_right(l, k + 1, v_lab - 1);
    *l.p++ = ':';
    int32_t e = std::min(k + v_n, vec_n);
    for (int32_t j = k; j < e; ++j) fixed_right(l, v[j], v_w + 1, v_d);
    l.end(f);
  }
}

void floor_vector_int(std::FILE* f) {
  const int32_t* v = ivec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += w_n) {
    int_right(l, k + 1, v_lab - 1);
    *l.p++ = ':';
    int32_t e = std::min(k + w_n, vec_n);
    for (int32_t j = k; j < e; ++j) int_right(l, v[j], w_iw);
    l.end(f);
  }
}

void floor_message(std::FILE* f) {
  line_buf l;
  text(l, "T=");
  fixed_right(l, msg_r[0], 17, 13);
  text(l, "  H=");
  fixed_right(l, msg_r[1], 17, 14);
  text(l, ", NS=");
  int_right(l, msg_i[0], 1);
  l.end(f);
}

// ---------------------------------------------------------------- snprintf

inline void sp(line_buf& l, const char* fmt_s, auto... args) {
  l.p += std::snprintf(l.p, static_cast<std::size_t>(l.s + sizeof l.s - l.p), fmt_s, args...);
}

void snprintf_heading(line_buf& l, std::FILE* f, int32_t c0, int32_t c1, int iw, int pre) {
  sp(l, "%*s", lab_w + 1, "");
  for (int32_t c = c0; c <= c1; ++c) sp(l, "%*sCol %4d%*s", pre, "", c, iw - pre - lab_w, "");
  l.end(f);
}

void snprintf_matrix_real(std::FILE* f) {
  const double* a = rmat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += a_n) {
    int32_t c1 = std::min(c0 + a_n - 1, mat_n);
    snprintf_heading(l, f, c0, c1, a_iw, a_pre);
    for (int32_t i = 1; i <= mat_n; ++i) {
      sp(l, "Row %4d", i);
      for (int32_t c = c0; c <= c1; ++c)
        sp(l, "%10.5f", a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)]);
      l.end(f);
    }
  }
}

void snprintf_matrix_int(std::FILE* f) {
  const int32_t* a = imat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += m_n) {
    int32_t c1 = std::min(c0 + m_n - 1, mat_n);
    snprintf_heading(l, f, c0, c1, m_iw, m_pre);
    for (int32_t i = 1; i <= mat_n; ++i) {
      sp(l, "Row %4d", i);
      for (int32_t c = c0; c <= c1; ++c)
        sp(l, "%9d", a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)]);
      l.end(f);
    }
  }
}

void snprintf_vector(std::FILE* f) {
  const double* v = vec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += v_n) {
    sp(l, "%7d:", k + 1);
    int32_t e = std::min(k + v_n, vec_n);
    for (int32_t j = k; j < e; ++j) sp(l, "%20.15f", v[j]);
    l.end(f);
  }
}

void snprintf_vector_int(std::FILE* f) {
  const int32_t* v = ivec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += w_n) {
    sp(l, "%7d:", k + 1);
    int32_t e = std::min(k + w_n, vec_n);
    for (int32_t j = k; j < e; ++j) sp(l, "%9d", v[j]);
    l.end(f);
  }
}

void snprintf_message(std::FILE* f) {
  line_buf l;
  sp(l, "T=%17.13f  H=%17.14f, NS=%d", msg_r[0], msg_r[1], msg_i[0]);
  l.end(f);
}

#ifdef TABLY_BENCH_DTABLY
// The C binding flushes the record's units after every call; these are the
// same line written the same way.
void snprintf_message_flush(std::FILE* f) {
  snprintf_message(f);
  std::fflush(f);
}

void floor_message_flush(std::FILE* f) {
  floor_message(f);
  std::fflush(f);
}
#endif

// ---------------------------------------------------------------- fmt

void fmt_heading(line_buf& l, std::FILE* f, int32_t c0, int32_t c1, int iw, int pre) {
  l.p = fmt::format_to(l.p, "{:{}}", "", lab_w + 1);
  for (int32_t c = c0; c <= c1; ++c)
    l.p = fmt::format_to(l.p, "{:{}}Col {:4}{:{}}", "", pre, c, "", iw - pre - lab_w);
  l.end(f);
}

void fmt_matrix_real(std::FILE* f) {
  const double* a = rmat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += a_n) {
    int32_t c1 = std::min(c0 + a_n - 1, mat_n);
    fmt_heading(l, f, c0, c1, a_iw, a_pre);
    for (int32_t i = 1; i <= mat_n; ++i) {
      l.p = fmt::format_to(l.p, "Row {:4}", i);
      for (int32_t c = c0; c <= c1; ++c)
        l.p = fmt::format_to(l.p, "{:10.5f}", a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)]);
      l.end(f);
    }
  }
}

void fmt_matrix_int(std::FILE* f) {
  const int32_t* a = imat_data().data();
  line_buf l;
  for (int32_t c0 = 1; c0 <= mat_n; c0 += m_n) {
    int32_t c1 = std::min(c0 + m_n - 1, mat_n);
    fmt_heading(l, f, c0, c1, m_iw, m_pre);
    for (int32_t i = 1; i <= mat_n; ++i) {
      l.p = fmt::format_to(l.p, "Row {:4}", i);
      for (int32_t c = c0; c <= c1; ++c)
        l.p = fmt::format_to(l.p, "{:9}", a[std::size_t(c - 1) * mat_n + std::size_t(i - 1)]);
      l.end(f);
    }
  }
}

void fmt_vector(std::FILE* f) {
  const double* v = vec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += v_n) {
    l.p = fmt::format_to(l.p, "{:7}:", k + 1);
    int32_t e = std::min(k + v_n, vec_n);
    for (int32_t j = k; j < e; ++j) l.p = fmt::format_to(l.p, "{:20.15f}", v[j]);
    l.end(f);
  }
}

void fmt_vector_int(std::FILE* f) {
  const int32_t* v = ivec_data().data();
  line_buf l;
  for (int32_t k = 0; k < vec_n; k += w_n) {
    l.p = fmt::format_to(l.p, "{:7}:", k + 1);
    int32_t e = std::min(k + w_n, vec_n);
    for (int32_t j = k; j < e; ++j) l.p = fmt::format_to(l.p, "{:9}", v[j]);
    l.end(f);
  }
}

void fmt_message(std::FILE* f) {
  line_buf l;
  l.p = fmt::format_to(l.p, "T={:17.13f}  H={:17.14f}, NS={}", msg_r[0], msg_r[1], msg_i[0]);
  l.end(f);
}

#ifdef TABLY_BENCH_DTABLY
void fmt_message_flush(std::FILE* f) {
  fmt_message(f);
  std::fflush(f);
}
#endif

// ---------------------------------------------------------------- tably

// Each tably case has a record of its own (defaults, output on unit 6), so
// that the digits one case sets do not reach another.  lstop 9: an input
// error shows in the output check instead of ending the program.
template <int Case>
tably_ty& record() {
  static tably_ty e = [] {
    tably_ty r;
    r.lstop = 9;
    return r;
  }();
  return e;
}

void tably_matrix_real(std::FILE*) {
  matrix_view<double> m{rmat_data().data(), mat_n, mat_n};
  tably(record<1>(), "$D6$A", {.rmat = m});
}

void tably_matrix_int(std::FILE*) {
  matrix_view<int32_t> m{imat_data().data(), mat_n, mat_n};
  tably(record<2>(), "$M", {.imat = m});
}

void tably_vector(std::FILE*) {
  tably(record<3>(), "$V", {.rdat = std::span<const double>(vec_data())});
}

void tably_vector_int(std::FILE*) {
  tably(record<5>(), "$W", {.idat = std::span<const int32_t>(ivec_data())});
}

void tably_message(std::FILE*) {
  tably(record<4>(), msg_text,
        {.idat = std::span<const int32_t>(msg_i), .rdat = std::span<const double>(msg_r)});
}

#ifdef TABLY_BENCH_DTABLY
dtably_ty& crecord() {
  static dtably_ty e = [] {
    dtably_ty r{};
    allocate_dtably_interface(1, 1);
    get_dtably_defaults(&r);
    return r;
  }();
  return e;
}

void dtably_message(std::FILE*) {
  dtably(&crecord(), "T=$R  H=$R, NS=$I$N", m_rdat, 2, msg_r, m_idat, 1, msg_i, 0);
}
#endif

// ---------------------------------------------------------------- cases

using writer = void (*)(std::FILE*);

struct variant {
  const char* name;
  writer w;
};

struct bench_case {
  const char* name;
  std::vector<variant> variants;  // the first is tably's
  int64_t lines;                  // lines written by one run
};

std::vector<bench_case> cases() {
  const int64_t a_blocks = (mat_n + a_n - 1) / a_n, m_blocks = (mat_n + m_n - 1) / m_n;
  std::vector<bench_case> v = {
      {"matrix_real",
       {{"tably", tably_matrix_real},
        {"floor", floor_matrix_real},
        {"snprintf", snprintf_matrix_real},
        {"fmt", fmt_matrix_real}},
       a_blocks * (mat_n + 1)},
      {"matrix_int",
       {{"tably", tably_matrix_int},
        {"floor", floor_matrix_int},
        {"snprintf", snprintf_matrix_int},
        {"fmt", fmt_matrix_int}},
       m_blocks * (mat_n + 1)},
      {"vector",
       {{"tably", tably_vector},
        {"floor", floor_vector},
        {"snprintf", snprintf_vector},
        {"fmt", fmt_vector}},
       (vec_n + v_n - 1) / v_n},
      {"vector_int",
       {{"tably", tably_vector_int},
        {"floor", floor_vector_int},
        {"snprintf", snprintf_vector_int},
        {"fmt", fmt_vector_int}},
       (vec_n + w_n - 1) / w_n},
      {"message",
       {{"tably", tably_message},
        {"floor", floor_message},
        {"snprintf", snprintf_message},
        {"fmt", fmt_message}},
       1},
  };
#ifdef TABLY_BENCH_DTABLY
  v.push_back({"message_c",
               {{"dtably", dtably_message},
                {"floor_flush", floor_message_flush},
                {"snprintf_flush", snprintf_message_flush},
                {"fmt_flush", fmt_message_flush}},
               1});
#endif
  return v;
}

// What one writer puts on its stream; tably's unit 6 is pointed at the
// same memory stream for the run.
std::string output_of(writer w) {
  char* p = nullptr;
  std::size_t n = 0;
  std::FILE* f = open_memstream(&p, &n);
  (void)attach_unit(6, f);
  w(f);
  std::fflush(f);
  (void)attach_unit(6, devnull());
  std::fclose(f);
  std::string s(p, n);
  std::free(p);
  return s;
}

// The first line where two outputs differ, for the message of a failed check.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  from = from == std::string::npos ? 0 : from + 1;
  std::string m = "at byte " + std::to_string(i) + ":";
  for (const std::string* s : {&a, &b}) {
    std::size_t to = s->find('\n', from);
    m.append("\n    \"")
        .append(*s, from, to == std::string::npos ? std::string::npos : to - from)
        .append("\"");
  }
  return m;
}

// Every baseline must write exactly tably's bytes.
bool check(const bench_case& c) {
  const std::string ref = output_of(c.variants[0].w);
  int64_t nl = 0;
  for (char ch : ref) nl += ch == '\n';
  bool ok = true;
  if (nl != c.lines) {
    std::fprintf(stderr, "%s: %s wrote %lld lines, expected %lld\n", c.name, c.variants[0].name,
                 static_cast<long long>(nl), static_cast<long long>(c.lines));
    ok = false;
  }
  for (std::size_t k = 1; k < c.variants.size(); ++k) {
    std::string out = output_of(c.variants[k].w);
    if (out != ref) {
      std::fprintf(stderr, "%s: %s differs from %s %s\n", c.name, c.variants[k].name,
                   c.variants[0].name, first_difference(ref, out).c_str());
      ok = false;
    }
  }
  return ok;
}

// Keeps the time per iteration of every case for the table of ratios: the
// median when the runs are repeated (--benchmark_repetitions), else the run.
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
        median.insert(name);
      } else if (r.run_type == Run::RT_Iteration && !median.count(name)) {
        ns[name] = t;
      }
    }
  }
  std::map<std::string, double> ns;
  std::set<std::string> median;
};

// --profile=case/variant[:count]: runs one writer count times (default 1)
// on /dev/null, with neither check nor timing, for an instruction profile:
//   valgrind --tool=callgrind --toggle-collect='*profile_runs*'
//            tably_bench --profile=message/tably:100000
// The data are made before the collected part starts.
[[gnu::noinline]] void profile_runs(writer w, long count) {
  std::FILE* f = devnull();
  for (long k = 0; k < count; ++k) w(f);
  std::fflush(f);
}

int profile(const std::vector<bench_case>& all, std::string_view what) {
  long count = 1;
  if (auto colon = what.find(':'); colon != std::string_view::npos) {
    count = std::atol(std::string(what.substr(colon + 1)).c_str());
    what = what.substr(0, colon);
  }
  for (const auto& c : all)
    for (const auto& v : c.variants)
      if (what == std::string(c.name) + "/" + v.name) {
        (void)rmat_data(), (void)imat_data(), (void)vec_data(), (void)ivec_data();
        profile_runs(v.w, count);
        return 0;
      }
  std::fprintf(stderr, "no case %.*s\n", static_cast<int>(what.size()), what.data());
  return 1;
}

// Takes the option `name` out of argv; true when it was there, its value
// (after "=") in *value.
bool take_option(int& argc, char** argv, std::string_view name, std::string_view* value) {
  for (int k = 1; k < argc; ++k) {
    std::string_view a = argv[k];
    if (a.substr(0, name.size()) != name) continue;
    if (a.size() > name.size() && a[name.size()] != '=') continue;
    if (value) *value = a.size() > name.size() ? a.substr(name.size() + 1) : std::string_view{};
    for (int j = k; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return true;
  }
  return false;
}

}  // namespace

// --check-only: compare the outputs and stop (the check CI runs).
int main(int argc, char** argv) {
  std::string_view profile_what;
  const bool check_only = take_option(argc, argv, "--check-only", nullptr);
  const bool profiling = take_option(argc, argv, "--profile", &profile_what);
  benchmark::Initialize(&argc, argv);
  (void)attach_unit(6, devnull());
  const auto all = cases();
  if (profiling) return profile(all, profile_what);

  bool ok = true;
  for (const auto& c : all) ok = check(c) && ok;
  if (!ok) {
    std::fprintf(stderr, "output check failed: nothing was timed\n");
    return 1;
  }
  std::fprintf(stderr, "output check: every baseline writes tably's bytes\n");
  if (check_only) return 0;

  for (const auto& c : all) {
    for (const auto& v : c.variants) {
      writer w = v.w;
      auto* b = benchmark::RegisterBenchmark((std::string(c.name) + "/" + v.name).c_str(),
                                             [w](benchmark::State& st) {
                                               std::FILE* f = devnull();
                                               for (auto _ : st) w(f);
                                               std::fflush(f);
                                             });
      b->Unit(c.lines > 1 ? benchmark::kMillisecond : benchmark::kNanosecond);
    }
  }
  ratio_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nRatios (time of the first column over the baseline; below 1 is faster):\n");
  for (const auto& c : all) {
    const std::string first = std::string(c.name) + "/" + c.variants[0].name;
    auto it = rep.ns.find(first);
    if (it == rep.ns.end()) continue;
    std::printf("  %-12s %-7s", c.name, c.variants[0].name);
    for (std::size_t k = 1; k < c.variants.size(); ++k) {
      auto jt = rep.ns.find(std::string(c.name) + "/" + c.variants[k].name);
      if (jt != rep.ns.end())
        std::printf("  /%s %.2f", c.variants[k].name, it->second / jt->second);
    }
    std::printf("\n");
  }
  benchmark::Shutdown();
  return 0;
}
