// tably: Eigen matrices and vectors printed where they live.
//
// eigen_view(x) views an Eigen object with direct access to its
// coefficients, without a copy: a matrix or array (stored by columns or by
// rows), a Map with its strides, a block, a row or a column, a transpose of
// any of these.  A vector at compile time (VectorXd, RowVectorXf, a row or a
// column of a matrix) gives a strided_view, anything else a matrix_view:
//
//   Eigen::MatrixXd a = ...;
//   tably(e, "a:$A", {.rmat = eigen_view(a)});
//   tably(e, "row 2:$V", {.rdat = eigen_view(a.row(1))});
//   tably(e, "$M", {.imat = eigen_view(counts.block(0, 0, 3, 4))});
//
// The view refers to x's coefficients: x must outlive the call.  An
// expression without direct access (a + b, a * b, a.reverse()) has no
// coefficients to view: evaluate it first (Eigen::MatrixXd(a + b)).
//
// Only this header needs Eigen; the library itself does not.  The program
// puts Eigen's include directory on its include path (find_package(Eigen3)
// and Eigen3::Eigen in CMake, `pkg-config --cflags eigen3`).
#pragma once

#include <cstdint>

#include <Eigen/Core>

#include "tably/tably.hpp"

namespace tably_d_m {

template <class Derived>
auto eigen_view(const Eigen::DenseBase<Derived>& x) {
  constexpr bool direct = (static_cast<unsigned>(Derived::Flags) & Eigen::DirectAccessBit) != 0;
  static_assert(
      direct,
      "tably_d_m::eigen_view needs an Eigen object with direct access to its coefficients (a "
      "matrix, "
      "array, Map, block, row, column or transpose): evaluate the expression first, as in "
      "eigen_view(Eigen::MatrixXd(a + b))");
  if constexpr (direct) {
    const Derived& d = x.derived();
    using T = typename Derived::Scalar;
    if constexpr (Derived::IsVectorAtCompileTime) {
      const std::ptrdiff_t stride = Derived::RowsAtCompileTime == 1 ? d.colStride() : d.rowStride();
      return strided_view<T>{d.data(), static_cast<int32_t>(d.size()), stride};
    } else {
      return matrix_view<T>{d.data(), static_cast<int32_t>(d.rows()),
                            static_cast<int32_t>(d.cols()), d.rowStride(), d.colStride()};
    }
  }
}

}  // namespace tably_d_m
