// From Python objects to the engine's data views.
//
// NumPy arrays are taken as they are; any other object (a list, a tuple, a
// buffer such as array.array) goes through numpy.asarray, which views a
// buffer without copying.  Sequences of Python numbers may mix kinds as
// Python code does: ints serve as reals, ints and floats as complex numbers.
// What an array is (dtype, dimensions, strides) is read from NumPy's own
// structures, so an argument costs no Python call on the common path.
#include "data.hpp"

#include <bit>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>

namespace tably_py {

namespace {

enum class kind { integer, real, complex };

const char* accepted(kind k) {
  switch (k) {
    case kind::integer: return "an integer dtype (int8 to int64, uint8 to uint64)";
    case kind::real: return "float32 or float64";
    case kind::complex: return "complex64 or complex128";
  }
  return "";
}

// Set at import, and kept for good: the interpreter may be gone when
// static objects are destroyed.
py::handle numpy_module;

// An array as NumPy describes it: strides in bytes.
struct layout {
  const char* data;
  int ndim;
  py::ssize_t shape[2];
  py::ssize_t stride[2];
  char kind;
  int itemsize;
  bool native;    // in the machine's byte order
  bool fields;    // a record dtype
};

layout layout_of(const py::array& a) {
  const auto* p = py::detail::array_proxy(a.ptr());
  const auto* d = py::detail::array_descriptor_proxy(p->descr);
  layout l{p->data, p->nd, {1, 1}, {0, 0}, d->kind, static_cast<int>(d->elsize), true, d->names != nullptr};
  for (int i = 0; i < p->nd && i < 2; ++i) {
    l.shape[i] = p->dimensions[i];
    l.stride[i] = p->strides[i];
  }
  constexpr char foreign = std::endian::native == std::endian::big ? '<' : '>';  // NumPy writes = for the native order
  l.native = d->byteorder != foreign;
  return l;
}

bool dtype_taken(const layout& l, kind k) {
  const char c = l.kind;
  const int n = l.itemsize;
  if (l.fields) return false;
  switch (k) {
    case kind::integer: return (c == 'i' || c == 'u') && (n == 1 || n == 2 || n == 4 || n == 8);
    case kind::real: return c == 'f' && (n == 4 || n == 8);
    case kind::complex: return c == 'c' && (n == 8 || n == 16);
  }
  return false;
}

[[noreturn]] void reject(const char* name, const std::string& why) {
  throw py::type_error(std::string(name) + " " + why);
}

// A sequence (or buffer) through numpy.asarray, its numbers brought to the
// argument's kind.
py::array from_sequence(py::handle obj, const char* name, kind k) {
  py::array a;
  try {
    a = numpy_module.attr("asarray")(obj);
  } catch (py::error_already_set& e) {
    reject(name, std::string("cannot be read as an array (") + e.what() + ")");
  }
  const char c = layout_of(a).kind;
  if (a.size() == 0 && (c == 'f' || c == 'i'))  // an empty sequence: no values, of the argument's kind
    return a.attr("astype")(k == kind::integer ? "int32" : k == kind::real ? "float64" : "complex128");
  if (k == kind::real && (c == 'i' || c == 'u')) return a.attr("astype")("float64");
  if (k == kind::complex && (c == 'i' || c == 'u' || c == 'f')) return a.attr("astype")("complex128");
  return a;
}

// The argument as an array of a dtype it takes, with `ndim` dimensions, in
// the machine's byte order; `keep` holds it for the call.
layout take_array(py::object& keep, py::handle obj, const char* name, kind k, int ndim) {
  keep = py::isinstance<py::array>(obj) ? py::reinterpret_borrow<py::array>(obj) : from_sequence(obj, name, k);
  const py::array& a = static_cast<const py::array&>(keep);
  layout l = layout_of(a);
  if (!dtype_taken(l, k))
    reject(name, std::string("takes ") + accepted(k) + ", not " + py::str(a.dtype()).cast<std::string>());
  if (l.ndim != ndim) reject(name, "takes a " + std::to_string(ndim) + "-D array, not " + std::to_string(l.ndim) + "-D");
  for (int i = 0; i < ndim; ++i)
    if (l.shape[i] > std::numeric_limits<int32_t>::max())
      throw py::value_error(std::string(name) + ": more than 2147483647 elements along an axis");
  if (!l.native) {
    keep = a.attr("astype")(a.dtype().attr("newbyteorder")("="));
    l = layout_of(static_cast<const py::array&>(keep));
  }
  return l;
}

// ---- The engine's views.  For now the engine reads contiguous int32,
// double and complex<double> vectors and matrices stored by columns: such
// arrays are viewed in place, the other dtypes and layouts converted.

template <class T>
bool is_type(const layout& l) {
  const char c = std::is_same_v<T, int32_t> ? 'i' : std::is_same_v<T, double> ? 'f' : 'c';
  return l.kind == c && l.itemsize == static_cast<int>(sizeof(T)) &&
         reinterpret_cast<std::uintptr_t>(l.data) % alignof(T) == 0;
}

// Along an axis of n elements, `stride` steps from one to the next.
bool steps(py::ssize_t n, py::ssize_t stride, py::ssize_t step) { return n <= 1 || stride == step; }

void check_int32_range(const py::array& a, const layout& l, const char* name) {
  if (a.size() == 0 || l.itemsize < 4 || (l.itemsize == 4 && l.kind == 'i')) return;
  for (const char* end : {"min", "max"}) {
    const py::object v = a.attr(end)();
    const long double x = v.cast<long double>();
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
      throw py::value_error(std::string(name) + ": " + py::str(v).cast<std::string>() +
                            " lies outside the 32-bit integers");
  }
}

template <class T, int Order>
const T* converted(py::object& keep, const char* name, const layout& l) {
  if constexpr (std::is_same_v<T, int32_t>) check_int32_range(static_cast<const py::array&>(keep), l, name);
  auto c = py::array_t<T, Order | py::array::forcecast>::ensure(keep);
  if (!c) throw py::error_already_set();
  keep = c;
  return c.data();
}

template <class T>
std::span<const T> vector_of(py::object& keep, const char* name, const layout& l) {
  const auto n = static_cast<std::size_t>(l.shape[0]);
  if (is_type<T>(l) && steps(l.shape[0], l.stride[0], sizeof(T))) return {reinterpret_cast<const T*>(l.data), n};
  return {converted<T, py::array::c_style>(keep, name, l), n};
}

template <class T>
tably_d_m::matrix_view<T> matrix_of(py::object& keep, const char* name, const layout& l) {
  const auto rows = static_cast<int32_t>(l.shape[0]), cols = static_cast<int32_t>(l.shape[1]);
  if (is_type<T>(l) && steps(l.shape[0], l.stride[0], sizeof(T)) &&
      steps(l.shape[1], l.stride[1], l.shape[0] * static_cast<py::ssize_t>(sizeof(T))))
    return {reinterpret_cast<const T*>(l.data), rows, cols};
  return {converted<T, py::array::f_style>(keep, name, l), rows, cols};
}

template <class T>
std::span<const T> vector_arg(py::object& keep, py::handle obj, const char* name, kind k) {
  return vector_of<T>(keep, name, take_array(keep, obj, name, k, 1));
}

template <class T>
tably_d_m::matrix_view<T> matrix_arg(py::object& keep, py::handle obj, const char* name, kind k) {
  return matrix_of<T>(keep, name, take_array(keep, obj, name, k, 2));
}

}  // namespace

void set_up_numpy() {
  numpy_module = py::module_::import("numpy").release();
  py::detail::npy_api::get();
  (void)py::dtype::of<int32_t>();
}

void take_data(call_data& c, const data_args& a) {
  using cplx = std::complex<double>;
  auto& d = c.d;
  if (!a.idat.is_none()) d.idat = vector_arg<int32_t>(c.keep[0], a.idat, "idat", kind::integer);
  if (!a.rdat.is_none()) d.rdat = vector_arg<double>(c.keep[1], a.rdat, "rdat", kind::real);
  if (!a.imat.is_none()) d.imat = matrix_arg<int32_t>(c.keep[2], a.imat, "imat", kind::integer);
  if (!a.rmat.is_none()) d.rmat = matrix_arg<double>(c.keep[3], a.rmat, "rmat", kind::real);
  if (!a.zdat.is_none()) d.zdat = vector_arg<cplx>(c.keep[4], a.zdat, "zdat", kind::complex);
  if (!a.zmat.is_none()) d.zmat = matrix_arg<cplx>(c.keep[5], a.zmat, "zmat", kind::complex);
  if (!a.ix.is_none()) d.ix = vector_arg<int32_t>(c.keep[6], a.ix, "ix", kind::integer);
}

}  // namespace tably_py
