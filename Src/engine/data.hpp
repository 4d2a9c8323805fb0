// The engine's way from a data argument to its elements: the element type
// of an array told once, and one accessor per kind (integer, real, complex)
// that converts as it reads.  Integers stay exact (int_value holds every
// value from INT64_MIN to UINT64_MAX), a float widens to its double value,
// a std::complex<float> to std::complex<double>.  Loops over many elements
// (scans, the values of a line) take the typed pointer once, through
// with_ints, with_reals and with_complexes, and read it with the same
// conversions.  Nothing is copied or allocated.
#pragma once

#include <complex>
#include <cstdint>

#include "numbers/fields.hpp"
#include "tably/tably.hpp"

namespace tably_d_m {

using detail::matrix_ref;
using detail::vector_ref;

constexpr bool is_int_type(element_type t) {
  return t >= element_type::int8 && t <= element_type::uint64;
}
constexpr bool is_real_type(element_type t) {
  return t == element_type::float32 || t == element_type::float64;
}
constexpr bool is_complex_type(element_type t) {
  return t == element_type::complex64 || t == element_type::complex128;
}
// Single precision: printed with at most 7 significant digits.
constexpr bool is_single(element_type t) {
  return t == element_type::float32 || t == element_type::complex64;
}

// Calls f with the array's elements as a typed pointer.  Each is called
// only for a type of its kind (the engine checks the kind when it first
// looks at an array).
template <class F>
decltype(auto) with_ints(element_type t, const void* p, F&& f) {
  switch (t) {
    case element_type::int8: return f(static_cast<const int8_t*>(p));
    case element_type::uint8: return f(static_cast<const uint8_t*>(p));
    case element_type::int16: return f(static_cast<const int16_t*>(p));
    case element_type::uint16: return f(static_cast<const uint16_t*>(p));
    case element_type::uint32: return f(static_cast<const uint32_t*>(p));
    case element_type::int64: return f(static_cast<const int64_t*>(p));
    case element_type::uint64: return f(static_cast<const uint64_t*>(p));
    default: return f(static_cast<const int32_t*>(p));
  }
}
template <class F>
decltype(auto) with_reals(element_type t, const void* p, F&& f) {
  if (t == element_type::float32) return f(static_cast<const float*>(p));
  return f(static_cast<const double*>(p));
}
template <class F>
decltype(auto) with_complexes(element_type t, const void* p, F&& f) {
  if (t == element_type::complex64) return f(static_cast<const std::complex<float>*>(p));
  return f(static_cast<const std::complex<double>*>(p));
}

// The element accessors: element k (counted from 0) of an array of the
// kind, converted as it is read.
inline int_value int_at(const vector_ref& a, int64_t k) {
  return with_ints(a.type, a.data, [&](auto* p) { return int_value_of(load(p, k * a.stride)); });
}
inline double real_at(const vector_ref& a, int64_t k) {
  if (a.type == element_type::float64)
    return static_cast<const double*>(a.data)[k * a.stride];  // the usual case
  return with_reals(a.type, a.data, [&](auto* p) { return static_cast<double>(p[k * a.stride]); });
}
inline std::complex<double> complex_at(const vector_ref& a, int64_t k) {
  return with_complexes(a.type, a.data, [&](auto* p) {
    const auto z = p[k * a.stride];
    return std::complex<double>(z.real(), z.imag());
  });
}

// Bits of an integer element that bit strings print: every bit of an
// unsigned type, every bit but the sign bit of a signed one (31 for
// int32_t).
constexpr int32_t value_bits(element_type t) {
  switch (t) {
    case element_type::int8: return 7;
    case element_type::uint8: return 8;
    case element_type::int16: return 15;
    case element_type::uint16: return 16;
    case element_type::uint32: return 32;
    case element_type::int64: return 63;
    case element_type::uint64: return 64;
    default: return 31;
  }
}
// The bits of an integer element as stored (two's complement for a
// negative one), the sign bit included, in the low bits of the result.
constexpr uint64_t stored_bits(int_value v) { return v.neg ? uint64_t{0} - v.mag : v.mag; }

// A matrix of T as the engine reads it: element (i, j), counted from 0, is
// data[i * rs + j * cs]; the column stride 0 of a view is resolved.
template <class T>
struct typed_matrix {
  const T* data;
  int32_t rows, cols;
  std::ptrdiff_t rs, cs;
  const T* at(int64_t i, int64_t j) const { return data + i * rs + j * cs; }
};
template <class T>
typed_matrix<T> typed(const matrix_ref& m, const T* p) {
  return {p, m.rows, m.cols, m.row_stride,
          m.col_stride == 0 ? std::ptrdiff_t{m.rows} : m.col_stride};
}

}  // namespace tably_d_m
