// The data arguments of tably.print (idat, rdat, imat, rmat, zdat, zmat, ix)
// as the engine's views.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <tably/tably.hpp>

namespace tably_py {

namespace py = pybind11;

struct data_args {
  py::handle idat, rdat, imat, rmat, zdat, zmat, ix;  // None: absent
};

// The views of one call, and the arrays made for it (from sequences, or
// converted), which must live until the engine is done.
struct call_data {
  tably_d_m::tably_data d;
  py::object keep[7];
};

// Imports NumPy and sets up pybind11's view of it, while the module is
// imported: done later by the first call, a second thread could wait for
// the first inside the set-up while holding the GIL the first needs.
void set_up_numpy();

// Fills `c` from the arguments; raises TypeError naming the argument for a
// dtype or a number of dimensions that is not taken.  With the GIL held.
void take_data(call_data& c, const data_args& a);

}  // namespace tably_py
