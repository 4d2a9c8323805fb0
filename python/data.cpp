// From Python objects to the engine's data views.
//
// NumPy arrays are taken as they are; any other object (a list, a tuple, a
// buffer such as array.array) goes through numpy.asarray, which views a
// buffer without copying.  Sequences of Python numbers may mix kinds as
// Python code does: ints serve as reals, ints and floats as complex numbers.
#include "data.hpp"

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
py::handle numpy() { return numpy_module; }

bool dtype_taken(const py::dtype& dt, kind k) {
  const char c = dt.kind();
  const py::ssize_t n = dt.itemsize();
  if (dt.has_fields()) return false;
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

// The argument as an array of a dtype the argument takes, with `ndim`
// dimensions.
py::array as_array(py::handle obj, const char* name, kind k, int ndim) {
  py::array a;
  if (py::isinstance<py::array>(obj)) {
    a = py::reinterpret_borrow<py::array>(obj);
  } else {
    try {
      a = numpy().attr("asarray")(obj);
    } catch (py::error_already_set& e) {
      reject(name, std::string("cannot be read as an array (") + e.what() + ")");
    }
    const char c = a.dtype().kind();
    if (a.size() == 0 && (c == 'f' || c == 'i')) {  // an empty sequence: no values, of the argument's kind
      const char* empty = k == kind::integer ? "int32" : k == kind::real ? "float64" : "complex128";
      a = a.attr("astype")(empty);
    } else if (k == kind::real && (c == 'i' || c == 'u')) {
      a = a.attr("astype")("float64");
    } else if (k == kind::complex && (c == 'i' || c == 'u' || c == 'f')) {
      a = a.attr("astype")("complex128");
    }
  }
  if (!dtype_taken(a.dtype(), k))
    reject(name, std::string("takes ") + accepted(k) + ", not " + py::str(a.dtype()).cast<std::string>());
  if (a.ndim() != ndim)
    reject(name, "takes a " + std::to_string(ndim) + "-D array, not " + std::to_string(a.ndim()) + "-D");
  for (int i = 0; i < ndim; ++i)
    if (a.shape(i) > std::numeric_limits<int32_t>::max())
      throw py::value_error(std::string(name) + ": more than 2147483647 elements along an axis");
  if (!a.dtype().attr("isnative").cast<bool>()) a = a.attr("astype")(a.dtype().attr("newbyteorder")("="));
  return a;
}

int32_t extent(const py::array& a, int i) { return static_cast<int32_t>(a.shape(i)); }

// ---- The engine's views.  For now the engine reads contiguous int32,
// double and complex<double> vectors and matrices stored by columns, so the
// other dtypes and layouts are converted into those.

void check_int32_range(const py::array& a, const char* name) {
  if (a.size() == 0 || a.dtype().itemsize() < 4) return;
  if (a.dtype().itemsize() == 4 && a.dtype().kind() == 'i') return;
  for (const char* end : {"min", "max"}) {
    const py::object v = a.attr(end)();
    const long double x = v.cast<long double>();
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
      throw py::value_error(std::string(name) + ": " + py::str(v).cast<std::string>() +
                            " lies outside the 32-bit integers");
  }
}

template <class T, int Order>
py::array_t<T, Order | py::array::forcecast> converted(const py::array& a) {
  auto c = py::array_t<T, Order | py::array::forcecast>::ensure(a);
  if (!c) throw py::error_already_set();
  return c;
}

template <class T>
std::span<const T> vector_of(py::object& keep, const py::array& a) {
  auto c = converted<T, py::array::c_style>(a);
  keep = c;
  return {c.data(), static_cast<std::size_t>(c.size())};
}

template <class T>
tably_d_m::matrix_view<T> matrix_of(py::object& keep, const py::array& a) {
  auto c = converted<T, py::array::f_style>(a);
  keep = c;
  return {c.data(), extent(a, 0), extent(a, 1)};
}

}  // namespace

void set_up_numpy() {
  numpy_module = py::module_::import("numpy").release();
  py::detail::npy_api::get();
  for (const py::dtype& d : {py::dtype::of<int32_t>(), py::dtype::of<double>(), py::dtype::of<std::complex<double>>()})
    (void)d;
}

void take_data(call_data& c, const data_args& a) {
  auto& d = c.d;
  if (!a.idat.is_none()) {
    const py::array x = as_array(a.idat, "idat", kind::integer, 1);
    check_int32_range(x, "idat");
    d.idat = vector_of<int32_t>(c.keep[0], x);
  }
  if (!a.rdat.is_none()) d.rdat = vector_of<double>(c.keep[1], as_array(a.rdat, "rdat", kind::real, 1));
  if (!a.imat.is_none()) {
    const py::array x = as_array(a.imat, "imat", kind::integer, 2);
    check_int32_range(x, "imat");
    d.imat = matrix_of<int32_t>(c.keep[2], x);
  }
  if (!a.rmat.is_none()) d.rmat = matrix_of<double>(c.keep[3], as_array(a.rmat, "rmat", kind::real, 2));
  if (!a.zdat.is_none())
    d.zdat = vector_of<std::complex<double>>(c.keep[4], as_array(a.zdat, "zdat", kind::complex, 1));
  if (!a.zmat.is_none())
    d.zmat = matrix_of<std::complex<double>>(c.keep[5], as_array(a.zmat, "zmat", kind::complex, 2));
  if (!a.ix.is_none()) {
    const py::array x = as_array(a.ix, "ix", kind::integer, 1);
    check_int32_range(x, "ix");
    d.ix = vector_of<int32_t>(c.keep[6], x);
  }
}

}  // namespace tably_py
