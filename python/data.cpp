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
  bool native;  // in the machine's byte order
  bool fields;  // a record dtype
};

layout layout_of(const py::array& a) {
  const auto* p = py::detail::array_proxy(a.ptr());
  const auto* d = py::detail::array_descriptor_proxy(p->descr);
  layout l{p->data, p->nd,
           {1, 1},  {0, 0},
           d->kind, static_cast<int>(d->elsize),
           true,    d->names != nullptr};
  for (int i = 0; i < p->nd && i < 2; ++i) {
    l.shape[i] = p->dimensions[i];
    l.stride[i] = p->strides[i];
  }
  constexpr char foreign =
      std::endian::native == std::endian::big ? '<' : '>';  // NumPy writes = for the native order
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
  if (a.size() == 0 &&
      (c == 'f' || c == 'i'))  // an empty sequence: no values, of the argument's kind
    return a.attr("astype")(k == kind::integer ? "int32"
                            : k == kind::real  ? "float64"
                                               : "complex128");
  if (k == kind::real && (c == 'i' || c == 'u')) return a.attr("astype")("float64");
  if (k == kind::complex && (c == 'i' || c == 'u' || c == 'f'))
    return a.attr("astype")("complex128");
  return a;
}

// The argument as an array of a dtype it takes, with `ndim` dimensions, in
// the machine's byte order; `keep` holds it for the call.
layout take_array(py::object& keep, py::handle obj, const char* name, kind k, int ndim) {
  keep = py::isinstance<py::array>(obj) ? py::reinterpret_borrow<py::array>(obj)
                                        : from_sequence(obj, name, k);
  const py::array& a = static_cast<const py::array&>(keep);
  layout l = layout_of(a);
  if (!dtype_taken(l, k))
    reject(name,
           std::string("takes ") + accepted(k) + ", not " + py::str(a.dtype()).cast<std::string>());
  if (l.ndim != ndim)
    reject(name,
           "takes a " + std::to_string(ndim) + "-D array, not " + std::to_string(l.ndim) + "-D");
  for (int i = 0; i < ndim; ++i)
    if (l.shape[i] > std::numeric_limits<int32_t>::max())
      throw py::value_error(std::string(name) + ": more than 2147483647 elements along an axis");
  if (!l.native) {
    keep = a.attr("astype")(a.dtype().attr("newbyteorder")("="));
    l = layout_of(static_cast<const py::array&>(keep));
  }
  return l;
}

// ---- The engine's views: every dtype the argument takes, viewed where it
// lives.  Only arrays whose elements the engine cannot address are copied
// (by NumPy, into a contiguous array of the same dtype): strides that are no
// whole number of elements, a misaligned start, and a zero step between
// columns of a matrix with more than one column (a column_stride of 0 means
// "stored by columns" to the engine).

template <class T>
bool addressable(const layout& l) {
  if (reinterpret_cast<std::uintptr_t>(l.data) % alignof(T) != 0) return false;
  for (int i = 0; i < l.ndim; ++i)
    if (l.shape[i] > 1 && l.stride[i] % static_cast<py::ssize_t>(sizeof(T)) != 0) return false;
  return !(l.ndim == 2 && l.shape[1] > 1 && l.stride[1] == 0);
}

// An axis of n elements: its step in elements (any step will do for one
// element or none).
template <class T>
std::ptrdiff_t step(const layout& l, int i) {
  return l.shape[i] > 1 ? l.stride[i] / static_cast<py::ssize_t>(sizeof(T)) : 1;
}

template <class T>
const layout& in_place(py::object& keep, layout& l) {
  if (addressable<T>(l)) return l;
  keep = numpy_module.attr("ascontiguousarray")(keep);
  l = layout_of(static_cast<const py::array&>(keep));
  return l;
}

template <class T, class Field>
void vector_view(Field& f, py::object& keep, layout l) {
  const layout& v = in_place<T>(keep, l);
  f = tably_d_m::strided(reinterpret_cast<const T*>(v.data), static_cast<int32_t>(v.shape[0]),
                         step<T>(v, 0));
}

template <class T, class Field>
void matrix_view_of(Field& f, py::object& keep, layout l) {
  const layout& m = in_place<T>(keep, l);
  f = tably_d_m::matrix_view<T>{reinterpret_cast<const T*>(m.data),
                                static_cast<int32_t>(m.shape[0]), static_cast<int32_t>(m.shape[1]),
                                step<T>(m, 0), step<T>(m, 1)};
}

// Calls f.template operator()<T>() with the element type of the layout,
// one of the kind K's.
template <kind K, class F>
void with_element_type(const layout& l, F&& f) {
  if constexpr (K == kind::integer) {
    const bool s = l.kind == 'i';
    switch (l.itemsize) {
      case 1: return s ? f.template operator()<int8_t>() : f.template operator()<uint8_t>();
      case 2: return s ? f.template operator()<int16_t>() : f.template operator()<uint16_t>();
      case 4: return s ? f.template operator()<int32_t>() : f.template operator()<uint32_t>();
      default: return s ? f.template operator()<int64_t>() : f.template operator()<uint64_t>();
    }
  } else if constexpr (K == kind::real) {
    return l.itemsize == 4 ? f.template operator()<float>() : f.template operator()<double>();
  } else {
    return l.itemsize == 8 ? f.template operator()<std::complex<float>>()
                           : f.template operator()<std::complex<double>>();
  }
}

template <kind K, class Field>
void vector_arg(Field& f, py::object& keep, py::handle obj, const char* name) {
  const layout l = take_array(keep, obj, name, K, 1);
  with_element_type<K>(l, [&]<class T>() { vector_view<T>(f, keep, l); });
}

template <kind K, class Field>
void matrix_arg(Field& f, py::object& keep, py::handle obj, const char* name) {
  const layout l = take_array(keep, obj, name, K, 2);
  with_element_type<K>(l, [&]<class T>() { matrix_view_of<T>(f, keep, l); });
}

}  // namespace

void set_up_numpy() {
  numpy_module = py::module_::import("numpy").release();
  py::detail::npy_api::get();
  (void)py::dtype::of<int32_t>();
}

void take_data(call_data& c, const data_args& a) {
  auto& d = c.d;
  if (!a.idat.is_none()) vector_arg<kind::integer>(d.idat, c.keep[0], a.idat, "idat");
  if (!a.rdat.is_none()) vector_arg<kind::real>(d.rdat, c.keep[1], a.rdat, "rdat");
  if (!a.imat.is_none()) matrix_arg<kind::integer>(d.imat, c.keep[2], a.imat, "imat");
  if (!a.rmat.is_none()) matrix_arg<kind::real>(d.rmat, c.keep[3], a.rmat, "rmat");
  if (!a.zdat.is_none()) vector_arg<kind::complex>(d.zdat, c.keep[4], a.zdat, "zdat");
  if (!a.zmat.is_none()) matrix_arg<kind::complex>(d.zmat, c.keep[5], a.zmat, "zmat");
  if (!a.ix.is_none()) vector_arg<kind::integer>(d.ix, c.keep[6], a.ix, "ix");
}

}  // namespace tably_py
