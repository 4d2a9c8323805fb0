// Data printed where it lives: every element type, container and layout of
// the data arguments prints exactly what the same values print as int32_t
// or double stored by columns (float and std::complex<float> as $D7 prints
// their double values), through C++ and through the C groups; 64-bit
// integers print exactly; bit strings of other widths show their own bits;
// index values outside 32 bits are reported.
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <tably/dtably.h>
#include <tably/tably.hpp>

#include "support.hpp"
#include "test_binding.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;
using cplx = std::complex<double>;
using cplxf = std::complex<float>;

namespace {

lines run_at(int32_t line_len, const std::string& text, const tably_data& d) {
  return tt::run({.line_len = line_len, .lstop = 9}, text, d);
}

// Calls f.template operator()<T>() for every T.
template <class... T, class F>
void for_types(F&& f) {
  (f.template operator()<T>(), ...);
}

template <class T>
std::string type_name() {
  std::string n = std::is_same_v<T, float>    ? "float"
                  : std::is_same_v<T, double> ? "double"
                  : std::is_same_v<T, cplxf>  ? "complex<float>"
                  : std::is_same_v<T, cplx>   ? "complex<double>"
                  : std::is_signed_v<T>       ? "int"
                                              : "uint";
  if constexpr (std::is_integral_v<T>) n += std::to_string(8 * sizeof(T)) + "_t";
  return n;
}

// ---- Vectors: the same values in every container and stride.

// The views of one set of values that a vector argument takes, each paired
// with its name: the containers, and strided views forwards (every other
// element of an interleaved buffer), backwards and with stride 0 (the
// first value repeated; its reference repeats it too).
template <class T>
struct vector_forms {
  std::vector<T> vec, interleaved, reversed;
  std::array<T, 16> arr{};
  explicit vector_forms(const std::vector<T>& v) : vec(v) {
    for (std::size_t k = 0; k < v.size(); ++k) {
      arr[k] = v[k];
      interleaved.push_back(v[k]);
      interleaved.push_back(T{});  // never read
    }
    reversed.assign(v.rbegin(), v.rend());
  }
  int32_t n() const { return static_cast<int32_t>(vec.size()); }
  template <data_field F>
  std::vector<std::pair<std::string, vector_arg<F>>> args() const {
    return {{"std::vector", vec},
            {"std::array", arr},
            {"std::span", std::span<const T>(vec)},
            {"C array", *reinterpret_cast<const T(*)[16]>(vec.data())},
            {"stride 2", strided(interleaved.data(), n(), 2)},
            {"stride -1", strided(reversed.data() + n() - 1, n(), -1)}};
  }
};

const std::vector<int32_t> signed_values = {-100, 0,  7, 127, -128, 42, 1,   -9,
                                            13,   64, 5, 88,  -3,   99, 100, 2};
const std::vector<int32_t> unsigned_values = {0, 7,  255, 42, 1,   9, 13,  64,
                                              5, 88, 3,   99, 100, 2, 200, 17};
const std::vector<double> reals16 = {0.1,  -2.5, 3.14159274, 1e-3, 12345.678, 0, -0.0,  1e10,
                                     -7.0, 0.5,  2.0 / 3.0,  250,  -1e-5,     9, 0.875, 1e-7};

template <class T>
std::vector<T> as(const std::vector<int32_t>& v) {
  return std::vector<T>(v.begin(), v.end());
}

const std::string int_vector_texts[] = {
    "a=$I b=$I c=$I$Nthe rest:$W", "$W$O-3",
    "$FI6$4J$N$FI4.3$J$N$W",       "sparse:$S",
    "$X3 $X1 and $X16$N$Y<$I>$y",  "$E12index from ix$N$B",
};

TEST(DataViews, IntegerVectorsOfEveryTypeAndForm) {
  for_types<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, long long,
            unsigned long long, signed char, unsigned char>([]<class T>() {
    const std::vector<int32_t>& v32 = std::is_signed_v<T> ? signed_values : unsigned_values;
    const vector_forms<T> forms(as<T>(v32));
    const std::vector<int32_t> ix32 = {2, 5, 3, 7, 1, 6, 4, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const vector_forms<T> ix_forms(as<T>(ix32));
    const std::vector<double> r(16, 0.25);
    const auto idat_args = forms.template args<data_field::idat>();
    const auto ix_args = ix_forms.template args<data_field::ix>();
    for (const std::string& text : int_vector_texts) {
      const lines want = run_at(40, text, {.idat = v32, .rdat = r, .ix = ix32});
      for (std::size_t k = 0; k < idat_args.size(); ++k) {
        SCOPED_TRACE(type_name<T>() + " " + idat_args[k].first + ": " + text);
        EXPECT_EQ(
            run_at(40, text, {.idat = idat_args[k].second, .rdat = r, .ix = ix_args[k].second}),
            want);
      }
    }
  });
}

TEST(DataViews, StrideZeroRepeatsOneElement) {
  const int64_t one[] = {-42};
  const double half[] = {0.5};
  const std::vector<int32_t> ints(7, -42);
  const std::vector<double> reals(7, 0.5);
  EXPECT_EQ(run_at(40, "$W", {.idat = strided(one, 7, 0)}), run_at(40, "$W", {.idat = ints}));
  EXPECT_EQ(run_at(40, "$V$R", {.rdat = strided(half, 8, 0)}),
            run_at(40, "$V$R", {.rdat = std::vector<double>(8, 0.5)}));
  EXPECT_EQ(run_at(40, "x$Vy", {.rdat = strided(half, 7, 0)}), run_at(40, "x$Vy", {.rdat = reals}));
}

const std::string real_vector_texts[] = {
    "x=$R y=$R z=$R$Nthe rest:$V", "$V$O-3",    "$D4$R $R$N$V",
    "$FE12.4$3G$N$FF9.2$G$N$FD$G", "sparse:$S",
};

TEST(DataViews, FloatVectorsPrintAsD7PrintsTheirDoubleValues) {
  std::vector<float> f;
  std::vector<double> d;
  for (double x : reals16) f.push_back(static_cast<float>(x));
  for (float x : f) d.push_back(x);  // the double values of the stored floats
  const vector_forms<float> forms(f);
  const vector_forms<double> dforms(d);
  const std::vector<int32_t> idat = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31};
  for (const std::string& text : real_vector_texts) {
    const lines want = run_at(60, "$D7" + text, {.idat = idat, .rdat = d});
    for (const auto& [name, arg] : forms.args<data_field::rdat>()) {
      SCOPED_TRACE("float " + name + ": " + text);
      EXPECT_EQ(run_at(60, text, {.idat = idat, .rdat = arg}), want);
    }
    // double data in any form is the double data itself.
    const lines plain = run_at(60, text, {.idat = idat, .rdat = d});
    for (const auto& [name, arg] : dforms.args<data_field::rdat>()) {
      SCOPED_TRACE("double " + name + ": " + text);
      EXPECT_EQ(run_at(60, text, {.idat = idat, .rdat = arg}), plain);
    }
  }
  // 0.1f is 0.100000001490116...: seven digits show .1000000 (in the
  // narrowest field, without the leading zero), sixteen the rest.
  const float tenth[] = {0.1f};
  EXPECT_EQ(run_at(60, "$R", {.rdat = tenth}), lines{".1000000"});
  EXPECT_EQ(run_at(60, "$R", {.rdat = std::vector<double>{0.1f}}), lines{".1000000014901161"});
}

TEST(DataViews, ComplexFloatVectorsPrintAsD7PrintsTheirDoubleValues) {
  std::vector<cplxf> f;
  std::vector<cplx> d;
  for (std::size_t k = 0; k < reals16.size(); ++k)
    f.emplace_back(static_cast<float>(reals16[k]), static_cast<float>(reals16[15 - k] * 3));
  // From the stored floats: g++ 12 -O2 folds the rounding to float away
  // when a complex<float> made from doubles is read back at once.
  for (const cplxf& z : f) d.emplace_back(z.real(), z.imag());
  const vector_forms<cplxf> forms(f);
  for (const std::string text : {"$ZR $ZR$N$ZV", "$ZFE11.3,F8.2$ZG$ZG$N$ZFD$ZG", "$D3$ZV$O0"}) {
    const lines want = run_at(70, "$D7" + text, {.zdat = d});
    for (const auto& [name, arg] : forms.args<data_field::zdat>()) {
      SCOPED_TRACE("complex<float> " + name + ": " + text);
      EXPECT_EQ(run_at(70, text, {.zdat = arg}), want);
    }
  }
}

// ---- Matrices: every layout of every element type.

// An m by n matrix of T in one of the layouts below, with the logical
// element (i, j) given by value(i, j); other places of the buffer hold a
// value never read.
template <class T>
struct stored {
  std::vector<T> buf;
  matrix_view<T> view;
};

enum class layout {
  by_columns,        // matrix_view{p, m, n}
  column_major,      // column_major(p, m, n)
  column_major_ld,   // a block of a larger matrix stored by columns
  row_major,         // row_major(p, m, n): a C array T a[m][n]
  row_major_ld,      // a block of a larger matrix stored by rows
  rows_reversed,     // row_stride -1: the data points at the last row
  columns_reversed,  // col_stride negative
  both_reversed,
};
const layout all_layouts[] = {
    layout::by_columns,   layout::column_major,  layout::column_major_ld,  layout::row_major,
    layout::row_major_ld, layout::rows_reversed, layout::columns_reversed, layout::both_reversed};
const char* layout_name(layout l) {
  const char* names[] = {"by columns",       "column_major",      "column_major with ld",
                         "row_major",        "row_major with ld", "rows reversed",
                         "columns reversed", "both reversed"};
  return names[static_cast<int>(l)];
}

template <class T>
stored<T> store(layout l, int32_t m, int32_t n, const std::function<T(int, int)>& value) {
  stored<T> s;
  const T junk = T(99);
  auto fill = [&](std::size_t size, auto place) {
    s.buf.assign(size, junk);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) s.buf[place(i, j)] = value(i, j);
  };
  const auto um = static_cast<std::size_t>(m), un = static_cast<std::size_t>(n);
  switch (l) {
    case layout::by_columns:
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(j) * um + static_cast<std::size_t>(i);
      });
      s.view = matrix_view<T>{s.buf.data(), m, n};
      break;
    case layout::column_major:
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(j) * um + static_cast<std::size_t>(i);
      });
      s.view = column_major(s.buf.data(), m, n);
      break;
    case layout::column_major_ld:  // rows 1 .. m of a matrix with m + 3 rows
      fill((um + 3) * un + 1, [&](int i, int j) {
        return static_cast<std::size_t>(j) * (um + 3) + static_cast<std::size_t>(i) + 1;
      });
      s.view = column_major(s.buf.data() + 1, m, n, m + 3);
      break;
    case layout::row_major:
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(i) * un + static_cast<std::size_t>(j);
      });
      s.view = row_major(s.buf.data(), m, n);
      break;
    case layout::row_major_ld:  // columns 2 .. n + 1 of a matrix with n + 2 columns
      fill(um * (un + 2), [&](int i, int j) {
        return static_cast<std::size_t>(i) * (un + 2) + static_cast<std::size_t>(j) + 2;
      });
      s.view = row_major(s.buf.data() + 2, m, n, n + 2);
      break;
    case layout::rows_reversed:
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(j) * um + static_cast<std::size_t>(m - 1 - i);
      });
      s.view = matrix_view<T>{s.buf.data() + m - 1, m, n, -1, m};
      break;
    case layout::columns_reversed:
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(n - 1 - j) * um + static_cast<std::size_t>(i);
      });
      s.view = matrix_view<T>{s.buf.data() + (n - 1) * m, m, n, 1, -m};
      break;
    case layout::both_reversed:  // stored by rows, both axes backwards
      fill(um * un, [&](int i, int j) {
        return static_cast<std::size_t>(m - 1 - i) * un + static_cast<std::size_t>(n - 1 - j);
      });
      s.view = matrix_view<T>{s.buf.data() + m * n - 1, m, n, -n, -1};
      break;
  }
  return s;
}

// Element (i, j) of the 5 x 9 test matrices: integers from -60 to 62 (0 to
// 122 for unsigned types), reals and complex numbers of many magnitudes.
int32_t int_value_at(int i, int j, bool is_signed) {
  return (i * 29 + j * 17) % 123 - (is_signed ? 60 : 0);
}
double real_value_at(int i, int j) {
  const double v = (i * 7 + j * 3) % 11 - 5.25;
  return (i + j) % 4 == 0 ? v * 1000.5 : v / (j + 1);
}

const std::string matrix_texts[] = {"mat:$M", "$M$T", "x:$M$O<1C$O-2>2R:$O",
                                    "$M$T$O|11<>$O 4FirsSecoThirFourFift$O"};

std::string for_kind(std::string text, char letter) {  // $M -> $A or $ZA
  for (std::size_t at = text.find("$M"); at != std::string::npos; at = text.find("$M", at + 2))
    text.replace(at, 2, letter == 'A' ? "$A" : "$ZA");
  return text;
}

TEST(DataViews, IntegerMatricesOfEveryTypeAndLayout) {
  for_types<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, long long>(
      []<class T>() {
        constexpr int32_t m = 5, n = 9;
        const bool sgn = std::is_signed_v<T>;
        const stored<int32_t> ref = store<int32_t>(
            layout::by_columns, m, n, [&](int i, int j) { return int_value_at(i, j, sgn); });
        for (const std::string& text : matrix_texts) {
          const lines want = run_at(50, text, {.imat = ref.view});
          for (const layout l : all_layouts) {
            SCOPED_TRACE(type_name<T>() + " " + layout_name(l) + ": " + text);
            const stored<T> s = store<T>(
                l, m, n, [&](int i, int j) { return static_cast<T>(int_value_at(i, j, sgn)); });
            EXPECT_EQ(run_at(50, text, {.imat = s.view}), want);
          }
        }
      });
}

TEST(DataViews, RealMatricesOfEveryTypeAndLayout) {
  constexpr int32_t m = 5, n = 9;
  const stored<double> ref = store<double>(layout::by_columns, m, n, real_value_at);
  // The double values of the stored floats.  (From the stored floats: g++
  // 12 folds a rounding to float away when its result is widened at once.)
  const stored<float> fcopy = store<float>(layout::by_columns, m, n, [](int i, int j) {
    return static_cast<float>(real_value_at(i, j));
  });
  stored<double> reff = store<double>(layout::by_columns, m, n, real_value_at);
  for (std::size_t k = 0; k < reff.buf.size(); ++k) reff.buf[k] = fcopy.buf[k];
  for (const std::string& text : matrix_texts) {
    const std::string t = for_kind(text, 'A');
    const lines want = run_at(60, t, {.rmat = ref.view});
    const lines wantf = run_at(60, "$D7" + t, {.rmat = reff.view});
    for (const layout l : all_layouts) {
      SCOPED_TRACE(std::string(layout_name(l)) + ": " + t);
      const stored<double> d = store<double>(l, m, n, real_value_at);
      EXPECT_EQ(run_at(60, t, {.rmat = d.view}), want);
      const stored<float> f = store<float>(
          l, m, n, [](int i, int j) { return static_cast<float>(real_value_at(i, j)); });
      EXPECT_EQ(run_at(60, t, {.rmat = f.view}), wantf);
    }
  }
}

TEST(DataViews, ComplexMatricesOfEveryTypeAndLayout) {
  constexpr int32_t m = 4, n = 5;
  auto z = [](int i, int j) { return cplx(real_value_at(i, j), real_value_at(j, i) / 3); };
  auto zf = [&](int i, int j) { return cplxf(z(i, j)); };
  const stored<cplx> ref = store<cplx>(layout::by_columns, m, n, z);
  const stored<cplxf> fcopy = store<cplxf>(layout::by_columns, m, n, zf);  // as for the reals above
  stored<cplx> reff = store<cplx>(layout::by_columns, m, n, z);
  for (std::size_t k = 0; k < reff.buf.size(); ++k)
    reff.buf[k] = cplx(fcopy.buf[k].real(), fcopy.buf[k].imag());
  for (const std::string& text : matrix_texts) {
    const std::string t = for_kind(text, 'Z');
    const lines want = run_at(80, t, {.zmat = ref.view});
    const lines wantf = run_at(80, "$D7" + t, {.zmat = reff.view});
    for (const layout l : all_layouts) {
      SCOPED_TRACE(std::string(layout_name(l)) + ": " + t);
      const stored<cplx> d = store<cplx>(l, m, n, z);
      EXPECT_EQ(run_at(80, t, {.zmat = d.view}), want);
      const stored<cplxf> f = store<cplxf>(l, m, n, zf);
      EXPECT_EQ(run_at(80, t, {.zmat = f.view}), wantf);
    }
  }
}

// A row stride of 0 repeats the first row; a matrix without rows or
// columns keeps what it prints whatever its strides.
TEST(DataViews, DegenerateStridesAndExtents) {
  const double row[] = {1.5, -2, 3};
  const std::vector<double> three_rows = {1.5, 1.5, 1.5, -2, -2, -2, 3, 3, 3};
  EXPECT_EQ(run_at(60, "$A", {.rmat = matrix_view<double>{row, 3, 3, 0, 1}}),
            run_at(60, "$A", {.rmat = matrix_view<double>{three_rows.data(), 3, 3}}));
  EXPECT_EQ(run_at(60, "m:$A", {.rmat = row_major(row, 0, 3)}),
            run_at(60, "m:$A", {.rmat = matrix_view<double>{row, 0, 3}}));
  EXPECT_EQ(run_at(60, "m:$A", {.rmat = row_major(row, 2, 0)}),
            run_at(60, "m:$A", {.rmat = matrix_view<double>{row, 2, 0}}));
}

// ---- The C groups.

// The 3 x 4 matrices as C keeps them, by rows (T a[3][4]), and the same
// values stored by columns.
const double c_real[3][4] = {{1.5, -2.25, 3, 4e5}, {0, 6.125, -7, 8}, {9, 10, 11.5, -12}};
const int c_int[3][4] = {{1, -22, 333, 4}, {55, 6, -77, 8}, {9, 1000, 11, -12}};
const double c_cplx[3][4][2] = {{{1, 0}, {0, 1}, {-1, 2}, {3, -4}},
                                {{0.5, 0.25}, {6, 7}, {-8, 9}, {10, 11}},
                                {{12, -13}, {14, 15}, {16, 17}, {-18, 19.5}}};

template <class T, std::size_t M, std::size_t N>
std::vector<T> by_columns(const T (&a)[M][N]) {
  std::vector<T> v;
  for (std::size_t j = 0; j < N; ++j)
    for (std::size_t i = 0; i < M; ++i) v.push_back(a[i][j]);
  return v;
}

lines c_lines(const std::function<void(dtably_ty*)>& call, int32_t line_len = 40) {
  tt::capture cap;
  dtably_ty e = tb::record();
  e.line_len = line_len;
  e.lstop = 9;
  call(&e);
  return cap.lines();
}

TEST(DataViews, CStridedGroupsPrintWhatTheCopyByColumnsPrints) {
  const std::vector<double> r = by_columns(c_real);
  const std::vector<int> im = by_columns(c_int);
  std::vector<double> z;
  for (std::size_t j = 0; j < 4; ++j)
    for (std::size_t i = 0; i < 3; ++i) z.insert(z.end(), {c_cplx[i][j][0], c_cplx[i][j][1]});
  struct {
    const char* text;
    std::function<void(dtably_ty*)> strided, plain;
  } cases[] = {
      {"r:$A",
       [](dtably_ty* e) { dtably(e, "r:$A", m_rmat_strided, 3, 4, 4, 1, &c_real[0][0], 0); },
       [&](dtably_ty* e) { dtably(e, "r:$A", m_rmat, 3, 4, r.data(), 0); }},
      {"$A$T by rows",
       [](dtably_ty* e) { dtably(e, "$A$T", m_rmat_strided, 3, 4, 4, 1, &c_real[0][0], 0); },
       [&](dtably_ty* e) { dtably(e, "$A$T", m_rmat, 3, 4, r.data(), 0); }},
      {"i:$M", [](dtably_ty* e) { dtably(e, "i:$M", m_imat_strided, 3, 4, 4, 1, &c_int[0][0], 0); },
       [&](dtably_ty* e) { dtably(e, "i:$M", m_imat, 3, 4, im.data(), 0); }},
      {"$ZA",
       [](dtably_ty* e) { dtably(e, "$ZA", m_zmat_strided, 3, 4, 4, 1, &c_cplx[0][0][0], 0); },
       [&](dtably_ty* e) { dtably(e, "$ZA", m_zmat, 3, 4, z.data(), 0); }},
      // Columns 1 and 2 of the copy by columns, through its leading dimension 3.
      {"block by its leading dimension",
       [&](dtably_ty* e) { dtably(e, "$M", m_imat_strided, 2, 2, 1, 3, im.data() + 4, 0); },
       [&](dtably_ty* e) {
         const int block[] = {im[4], im[5], im[7], im[8]};
         dtably(e, "$M", m_imat, 2, 2, block, 0);
       }},
      {"col_stride 0 means rows",
       [&](dtably_ty* e) { dtably(e, "$A", m_rmat_strided, 3, 4, 1, 0, r.data(), 0); },
       [&](dtably_ty* e) { dtably(e, "$A", m_rmat, 3, 4, r.data(), 0); }},
      {"a later m_rmat replaces a strided group",
       [&](dtably_ty* e) {
         dtably(e, "$A", m_rmat_strided, 3, 4, 4, 1, &c_real[0][0], m_rmat, 3, 4, r.data(), 0);
       },
       [&](dtably_ty* e) { dtably(e, "$A", m_rmat, 3, 4, r.data(), 0); }},
      {"a later strided group replaces m_rmat",
       [&](dtably_ty* e) {
         dtably(e, "$A", m_rmat, 2, 2, r.data(), m_rmat_strided, 3, 4, 4, 1, &c_real[0][0], 0);
       },
       [&](dtably_ty* e) { dtably(e, "$A", m_rmat, 3, 4, r.data(), 0); }},
      {"rows 0: absent",
       [](dtably_ty* e) { dtably(e, "$A", m_rmat_strided, 0, 4, 4, 1, &c_real[0][0], 0); },
       [](dtably_ty* e) { dtably(e, "$A", m_rmat, 0, 4, &c_real[0][0], 0); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const lines want = c_lines(k.plain);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(c_lines(k.strided), want);
  }
}

// The strided groups are reported as the others are: sizes out of range
// (report Z, naming the group that gave them), and an undefined flag after
// one of them (report U); 2021 stays undefined.
TEST(DataViews, CStridedGroupsInTheBindingsReports) {
  const lines z = c_lines(
      [](dtably_ty* e) { dtably(e, "$A", m_imat_strided, 5, 100001, 1, 5, &c_int[0][0], 0); }, 128);
  EXPECT_TRUE(tt::contains_in_order(
      z, {"Dimensions of array are too big: [5, 100001].",
          "Probably forgotten or misplaced arguments using group 8, with name m_imat_strided"}))
      << tt::join(z);
  const lines u = c_lines(
      [](dtably_ty* e) { dtably(e, "$A", m_zmat_strided, 1, 1, 1, 1, &c_cplx[0][0][0], 2021, 0); },
      128);
  EXPECT_TRUE(
      tt::contains_in_order(u, {"Undefined option flag with value = 2021 when callingdtably().",
                                "Was the required trailing 0 or arguments neglected?",
                                "This may be either near the beginning of optional groups or it "
                                "could be near group m_zmat_strided"}))
      << tt::join(u);
}

// ---- 64-bit integers, exactly.

TEST(DataViews, SixtyFourBitIntegersPrintExactly) {
  constexpr int64_t lo = std::numeric_limits<int64_t>::min(),
                    hi = std::numeric_limits<int64_t>::max();
  constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
  const int64_t big[] = {9007199254740993, lo, hi};
  const uint64_t ubig[] = {top, 1};
  const int64_t col[] = {lo, 2, 1, hi};  // 2 x 2 by columns: (lo, 1 / 2, hi)
  const int64_t sparse_rows[] = {5000000000, 7};
  const double sparse_values[] = {1.5, 2.5};
  const tt::output_case cases[] = {
      {"$I beyond 2^53", {.text = "$I"}, {"9007199254740993"}},
      {"$I of the extremes",
       {.text = "$I $I $I"},
       {"9007199254740993 -9223372036854775808 9223372036854775807"}},
      {"$W: 19 digits and a sign",
       {.text = "w:$W"},
       {"w:     9007199254740993 -9223372036854775808  9223372036854775807"}},
      {"$FI22 of the most negative",
       {.text = "$I$FI22|"},
       {"9007199254740993  -9223372036854775808|"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(run_at(128, k.in.text, {.idat = big}), k.want);
  }
  EXPECT_EQ(run_at(128, "$I and $I", {.idat = ubig}), lines{"18446744073709551615 and 1"});
  EXPECT_EQ(run_at(128, "w:$W", {.idat = ubig}),
            lines{"w:" + tt::rj("18446744073709551615", 21) + tt::rj("1", 21)});
  EXPECT_EQ(run_at(128, "$FI24.21", {.idat = ubig}), lines{tt::rj("018446744073709551615", 24)});
  // Columns 21 wide ("Col 1" centred after 8 blanks), "Row 1" labels.
  EXPECT_EQ(run_at(128, "$M", {.imat = matrix_view<int64_t>{col, 2, 2}}),
            (lines{"              Col 1                Col 2        ",
                   "Row 1" + tt::rj("-9223372036854775808", 21) + tt::rj("1", 21),
                   "Row 2" + tt::rj("2", 21) + tt::rj("9223372036854775807", 21)}));
  EXPECT_EQ(run_at(128, "$D2$S", {.idat = sparse_rows, .rdat = sparse_values}),
            lines{" (5000000000,1.5) (         7,2.5)"});
}

// ---- Bit strings show the bits of their element type.

TEST(DataViews, BitStringsOfEveryWidth) {
  const uint8_t u8[] = {255};
  const int8_t i8[] = {-1};
  const int8_t five[] = {5};
  const uint16_t u16[] = {0xABCD};
  const uint8_t two_words[] = {0x0A, 0xBC};
  const int32_t i32[] = {-1};
  const uint32_t u32[] = {0xFFFFFFFFu};
  const int64_t i64[] = {-1};
  const uint64_t u64[] = {std::numeric_limits<uint64_t>::max()};
  const uint8_t vec[] = {1, 255, 16};
  const int32_t twelve[] = {12};
  struct {
    const char* name;
    const char* text;
    tably_data d;
    lines want;
  } cases[] = {
      {"uint8_t: 8 bits", "b=$QZI", {.idat = u8}, {"b=Z\"FF\""}},
      {"int8_t: 7 bits, the sign bit left out", "b=$QZI", {.idat = i8}, {"b=Z\"7F\""}},
      {"int8_t in binary, leading zeros left out", "b=$QBI", {.idat = five}, {"b=B\"101\""}},
      {"uint16_t: 12 bits asked for", "b=$QZI", {.idat = u16, .ix = twelve}, {"b=Z\"BCD\""}},
      {"uint8_t: 12 bits over two words",
       "b=$QZI",
       {.idat = two_words, .ix = twelve},
       {"b=Z\"ABC\""}},
      {"int32_t: 31 bits as before", "b=$QZI", {.idat = i32}, {"b=Z\"7FFFFFFF\""}},
      {"uint32_t: 32 bits", "b=$QZI", {.idat = u32}, {"b=Z\"FFFFFFFF\""}},
      {"int64_t: 63 bits in two groups", "b=$QZI", {.idat = i64}, {"b=Z\"7FFFFFFF FFFFFFFF\""}},
      {"uint64_t: 64 bits in two groups", "b=$QZI", {.idat = u64}, {"b=Z\"FFFFFFFF FFFFFFFF\""}},
      {"uint8_t vector", "$QZV", {.idat = vec}, {"1: Z\"01\" Z\"FF\" Z\"10\""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(run_at(128, k.text, k.d), k.want);
  }
}

// ---- Index values outside 32 bits, and arguments that are not there.

TEST(DataViews, IndexValuesOutside32BitsAreReported) {
  const int64_t far[] = {int64_t{1} << 32, 2};
  const uint64_t ufar[] = {3, 3000000000u};
  const int64_t index[] = {5000000000};
  const int64_t fine[] = {7, -7};
  struct {
    const char* text;
    tably_data d;
    const char* detail;
  } cases[] = {
      {"$X", {.ix = far}, "ix(1) = 4294967296 lies outside the 32-bit range of an index."},
      {"$X2 $X1", {.ix = ufar}, "ix(2) = 3000000000 lies outside the 32-bit range of an index."},
      {"$Ya$y", {.ix = far}, "ix(1) = 4294967296 lies outside the 32-bit range of an index."},
      {"$QBI",
       {.idat = fine, .ix = far},
       "ix(1) = 4294967296 lies outside the 32-bit range of an index."},
      {"$E12one", {.ix = far}, "ix(1) = 4294967296 lies outside the 32-bit range of an index."},
      {"$E12one",
       {.idat = index},
       "idat(1) = 5000000000 lies outside the 32-bit range of an index."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const tt::report_parts r = tt::read_report(run_at(128, k.text, k.d));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.detail, lines{k.detail});
  }
  // In range they are index values like any other.
  EXPECT_EQ(run_at(128, "$X $X2", {.ix = fine}), lines{"7 -7"});
}

TEST(DataViews, AbsentIsNotEmpty) {
  const std::vector<int64_t> none;
  const std::vector<float> nonef;
  std::optional<std::span<const int64_t>> maybe;
  EXPECT_EQ(run_at(128, "v:$W", {.idat = none}), lines{"v:Vector is empty."});
  EXPECT_EQ(run_at(128, "v:$V", {.rdat = nonef}), lines{"v:Vector is empty."});
  EXPECT_EQ(run_at(128, "v:$V", {.rdat = strided(nonef.data(), 0, 3)}),
            lines{"v:Vector is empty."});
  for (const tably_data& d :
       {tably_data{.idat = maybe}, tably_data{.idat = std::nullopt}, tably_data{}}) {
    const tt::report_parts r = tt::read_report(run_at(128, "v:$W", d));
    EXPECT_EQ(r.detail, lines{"$I used, but the call does not contain idat"});
  }
  maybe = std::span<const int64_t>(none);
  EXPECT_EQ(run_at(128, "v:$W", {.idat = maybe}), lines{"v:Vector is empty."});
}

// An argument whose element type was set by hand to one of another kind is
// absent for the engine, never read as something it is not.
TEST(DataViews, AnElementTypeOfAnotherKindIsAbsent) {
  const double r[] = {1.5};
  tably_data d{.idat = std::vector<int32_t>{1}, .rmat = matrix_view<double>{r, 1, 1}};
  d.idat.type = element_type::float64;
  d.rmat.type = element_type::int32;
  EXPECT_EQ(tt::read_report(run_at(128, "$I", d)).detail,
            lines{"$I used, but the call does not contain idat"});
  EXPECT_EQ(tt::read_report(run_at(128, "$A", d)).detail,
            lines{"$A used, but the call does not contain rmat"});
}

}  // namespace
