// tably_cxx: the C++ interface called directly, as a C++ program calls it,
// for the tests and the benchmark of the module tably.  It takes arrays in
// the engine's plain forms only (contiguous vectors, matrices stored by
// columns), so what the module prints for any layout and dtype can be
// compared with what the C++ interface prints for the same values.  Not
// installed.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <complex>
#include <string>

#include <tably/tably.hpp>

namespace py = pybind11;
using namespace tably_d_m;

namespace {

// Python arguments become engine arguments here in two steps: an array is checked for exact dtype
// and layout and then wrapped in a view of its own memory, and the dictionary entries are sorted
// by key into the engine's structs. Both bindings at the end feed the result to tably, one to
// return the printed bytes, the other to time the call. Since the views borrow the arrays' memory,
// the data dictionary has to keep its arrays alive until the call returns. An unknown key or an
// unsuitable array raises TypeError before anything is printed.
template <class T>
py::array_t<T> plain(const py::handle& obj, int ndim, const char* name) {
  if (!py::isinstance<py::array_t<T>>(obj))
    throw py::type_error(std::string(name) + ": wrong dtype");
  auto a = py::reinterpret_borrow<py::array_t<T>>(obj);
  // One dimension needs contiguous elements, so a slice such as x[::2] is refused; two dimensions
  // need column order, so an ordinary C-ordered 3 x 5 array is refused too.
  const int need = ndim == 1 ? py::array::c_style : py::array::f_style;
  if (a.ndim() != ndim || !(a.flags() & need))
    throw py::type_error(std::string(name) + ": not in the plain layout");
  return a;
}

template <class T>
std::span<const T> vec(const py::handle& obj, const char* name) {
  auto a = plain<T>(obj, 1, name);
  // The local reference ends here, but the pointer stays valid because the caller's object still
  // owns the memory.
  return {a.data(), static_cast<std::size_t>(a.size())};
}

template <class T>
matrix_view<T> mat(const py::handle& obj, const char* name) {
  auto a = plain<T>(obj, 2, name);
  // No stride is passed: element (i, j) lies at i + j * rows, which the column-order check in
  // plain() guarantees.
  return {a.data(), static_cast<int32_t>(a.shape(0)), static_cast<int32_t>(a.shape(1))};
}

// Integers as int32_t, or as int64_t and uint64_t where they need them.
template <data_field F>
vector_arg<F> ints(const py::handle& v, const char* name) {
  if (py::isinstance<py::array_t<int64_t>>(v)) return vec<int64_t>(v, name);
  if (py::isinstance<py::array_t<uint64_t>>(v)) return vec<uint64_t>(v, name);
  // Every other dtype ends up here, so an int16 array raises the wrong dtype error instead of
  // being converted.
  return vec<int32_t>(v, name);
}
matrix_arg<data_field::imat> int_matrix(const py::handle& v, const char* name) {
  if (py::isinstance<py::array_t<int64_t>>(v)) return mat<int64_t>(v, name);
  if (py::isinstance<py::array_t<uint64_t>>(v)) return mat<uint64_t>(v, name);
  return mat<int32_t>(v, name);
}

tably_data data_of(const py::dict& d) {
  tably_data t;
  for (auto [k, v] : d) {
    const std::string key = py::str(k);
    if (key == "idat")
      t.idat = ints<data_field::idat>(v, "idat");
    else if (key == "rdat")
      t.rdat = vec<double>(v, "rdat");
    else if (key == "zdat")
      t.zdat = vec<std::complex<double>>(v, "zdat");
    else if (key == "ix")
      t.ix = ints<data_field::ix>(v, "ix");
    else if (key == "imat")
      t.imat = int_matrix(v, "imat");
    else if (key == "rmat")
      t.rmat = mat<double>(v, "rmat");
    else if (key == "zmat")
      t.zmat = mat<std::complex<double>>(v, "zmat");
    else if (key == "ptext")
      t.ptext = py::cast<std::string_view>(v);
    else
      throw py::type_error("unknown data argument " + key);
  }
  return t;
}

void set_fields(tably_ty& e, const py::dict& fields) {
  for (auto [k, v] : fields) {
    const std::string key = py::str(k);
    // The conversion precedes the key lookup, so a value that is no 32-bit integer fails whatever
    // its key.
    const int32_t x = v.cast<int32_t>();
    if (key == "line_len")
      e.line_len = x;
    else if (key == "fpprec")
      e.fpprec = x;
    else if (key == "kdf")
      e.kdf = x;
    else if (key == "lstop")
      e.lstop = x;
    else if (key == "lprint")
      e.lprint = x;
    else if (key == "dblev")
      e.dblev = x;
    else if (key == "max_items")
      e.max_items = x;
    else if (key == "edge_items")
      e.edge_items = x;
    else
      throw py::type_error("unknown field " + key);
  }
}

struct stopped {};
// Throwing unwinds out of the engine, so a stopping message ends the tably call and not the Python
// process.
void throw_stopped(const stop_info&) { throw stopped{}; }

}  // namespace

PYBIND11_MODULE(tably_cxx, m) {
  set_stop_handler(throw_stopped);
  py::detail::npy_api::get();  // at import (see the module's set_up_numpy)
  m.def(
      "print",
      [](const std::string& text, const py::dict& fields, const py::dict& data) {
        tably_ty e;
        set_fields(e, fields);
        const tably_data t = data_of(data);
        unit_capture out(6);
        // A stop is an expected outcome: the lines written before it are already in the capture
        // and are returned as usual.
        try {
          tably(e, text, t);
        } catch (const stopped&) {
        }
        return py::bytes(out.str());
      },
      py::arg("text"), py::arg("fields") = py::dict(), py::arg("data") = py::dict(),
      "What tably(e, text, data) writes to unit 6, for a fresh record with the fields given.");
  m.def(
      "time_print",
      [](const std::string& text, const py::dict& data, const std::string& path, int repeat,
         int calls, const py::dict& fields) {
        const tably_data t = data_of(data);
        int32_t status = 0;
        const int32_t unit = open_unit(path.c_str(), status);
        if (unit == 0) throw py::value_error("cannot open " + path);
        tably_ty e;
        set_fields(e, fields);
        e.munit = unit;
        double best = 1e300;
        {
          // The loop uses only C++ objects prepared above, so it can run without the GIL; the
          // enclosing block takes the GIL back before the result is converted.
          py::gil_scoped_release unlocked;
          for (int i = 0; i < repeat; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int k = 0; k < calls; ++k) tably(e, text, t);
            const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
            // Disturbances only lengthen a run, hence the minimum: runs of 3 ms and 2 ms with 1000
            // calls each give 2 microseconds. With repeat at 0 the initial 1e300 is returned.
            best = std::min(best, dt.count() / calls);
          }
        }
        (void)close_unit(unit);
        return best;
      },
      py::arg("text"), py::arg("data"), py::arg("path") = "/dev/null", py::arg("repeat") = 5,
      py::arg("calls") = 1, py::arg("fields") = py::dict(),
      "The time of one call tably(e, text, data) writing to a file unit on `path`, in seconds: "
      "the\n"
      "shortest of `repeat` runs of `calls` calls each, divided by `calls`.");
}
