// Eigen objects printed where they live: every storage order, Map, block,
// row, column and transpose prints what a copy of its coefficients stored
// by columns prints.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <tably/eigen.hpp>

#include "support.hpp"

using namespace tably_d_m;
using lines = std::vector<std::string>;

namespace {

lines run_at(const std::string& text, const tably_data& d) {
  return tt::run({.line_len = 60, .lstop = 9}, text, d);
}

// The coefficients of x, stored by columns.
template <class X>
std::vector<typename X::Scalar> copy_by_columns(const X& x) {
  std::vector<typename X::Scalar> v;
  for (Eigen::Index j = 0; j < x.cols(); ++j)
    for (Eigen::Index i = 0; i < x.rows(); ++i) v.push_back(x(i, j));
  return v;
}

template <class X>
matrix_view<typename X::Scalar> view_of(const std::vector<typename X::Scalar>& v, const X& x) {
  return {v.data(), static_cast<int32_t>(x.rows()), static_cast<int32_t>(x.cols())};
}

// Every matrix form of one 6 x 8 matrix of T: its views print what its
// copy prints, with $M, $A or $ZA (letter) and their transposes.
template <class T, class Set>
void check_matrices(const std::string& letter, Set set) {
  using col_major = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;
  using row_major = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  col_major a(6, 8);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 8; ++j) a(i, j) = static_cast<T>((i * 13 + j * 7) % 29 - 11);
  const row_major b = a;
  std::vector<T> wide(6 * 3 * 8, T(99));  // a by columns in every third place
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 6; ++i) wide[static_cast<std::size_t>(3 * (j * 6 + i))] = a(i, j);
  const Eigen::Map<const col_major, 0, Eigen::Stride<Eigen::Dynamic, Eigen::Dynamic>> spread(
      wide.data(), 6, 8, Eigen::Stride<Eigen::Dynamic, Eigen::Dynamic>(18, 3));
  const Eigen::Map<const col_major, 0, Eigen::OuterStride<>> outer(wide.data(), 2, 8,
                                                                   Eigen::OuterStride<>(18));

  for (const std::string text : {"m:$X", "$X$T", "$X$O<1c$O$O"}) {
    std::string t = text;
    t.replace(t.find("$X"), 2, letter);
    auto same = [&](const char* what, const auto& x) {
      SCOPED_TRACE(std::string(what) + ": " + t);
      const auto copy = copy_by_columns(x);
      EXPECT_EQ(run_at(t, set(eigen_view(x))), run_at(t, set(view_of(copy, x))));
    };
    same("column-major", a);
    same("row-major", b);
    same("block of a column-major", a.block(1, 2, 4, 5));
    same("block of a row-major", b.block(2, 1, 3, 6));
    same("transpose", a.transpose());
    same("transpose of a row-major block", b.block(0, 3, 5, 4).transpose());
    same("map with inner and outer strides", spread);
    same("map with an outer stride", outer);
  }
}

TEST(EigenViews, MatricesOfEveryScalar) {
  check_matrices<double>("$A", [](const matrix_view<double>& v) { return tably_data{.rmat = v}; });
  check_matrices<float>("$A", [](const matrix_view<float>& v) { return tably_data{.rmat = v}; });
  check_matrices<int>("$M", [](const matrix_view<int>& v) { return tably_data{.imat = v}; });
  check_matrices<int64_t>("$M",
                          [](const matrix_view<int64_t>& v) { return tably_data{.imat = v}; });
  check_matrices<std::complex<double>>(
      "$ZA", [](const matrix_view<std::complex<double>>& v) { return tably_data{.zmat = v}; });
  check_matrices<std::complex<float>>(
      "$ZA", [](const matrix_view<std::complex<float>>& v) { return tably_data{.zmat = v}; });
}

// Vectors at compile time give strided views: a vector, a row or a column
// of either storage order, a segment.
TEST(EigenViews, VectorsOfEveryKind) {
  Eigen::MatrixXd a(4, 9);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 9; ++j) a(i, j) = (i + 1) * 1.25 - j * 0.5;
  const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor> b = a;
  const Eigen::VectorXd v = a.col(3);
  const Eigen::RowVectorXf f = a.row(2).cast<float>();
  const Eigen::VectorXi n = (a.col(1) * 4).cast<int>();

  auto same = [&](const char* what, const std::string& text, const auto& x) {
    SCOPED_TRACE(std::string(what) + ": " + text);
    std::vector<typename std::decay_t<decltype(x)>::Scalar> copy;
    for (Eigen::Index k = 0; k < x.size(); ++k) copy.push_back(x(k));
    const auto view = eigen_view(x);
    static_assert(std::is_same_v<decltype(view),
                                 const strided_view<typename std::decay_t<decltype(x)>::Scalar>>);
    if constexpr (std::is_integral_v<typename std::decay_t<decltype(x)>::Scalar>)
      EXPECT_EQ(run_at(text, {.idat = view}), run_at(text, {.idat = copy}));
    else
      EXPECT_EQ(run_at(text, {.rdat = view}), run_at(text, {.rdat = copy}));
  };
  same("VectorXd", "v:$V", v);
  same("RowVectorXf", "f:$V", f);
  same("VectorXi", "n:$W", n);
  same("row of a column-major", "r:$V", a.row(1));
  same("column of a column-major", "c:$V", a.col(7));
  same("row of a row-major", "r:$V", b.row(3));
  same("column of a row-major", "c:$V", b.col(2));
  same("segment of a row", "s:$V", a.row(2).segment(2, 5));
  // The strides themselves: a row of a 4-row matrix stored by columns steps 4.
  EXPECT_EQ(eigen_view(a.row(1)).stride, 4);
  EXPECT_EQ(eigen_view(b.col(2)).stride, 9);
  const auto m = eigen_view(b.block(1, 1, 2, 3));
  EXPECT_EQ(m.row_stride, 9);
  EXPECT_EQ(m.col_stride, 1);
  EXPECT_EQ(m.data, &b(1, 1));
}

}  // namespace
