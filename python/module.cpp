// The Python module tably: records, print, check_text, captures, file units
// and the Stop exception.
//
// The module carries its own copy of the engine, and with it its own units
// table and stop handler: units 6 and 0 write through sys.stdout and
// sys.stderr, and a stop is raised as tably.Stop once everything is written.
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <tably/tably.hpp>

#include "data.hpp"
#include "streams.hpp"

namespace tably_py {

namespace {

using namespace tably_d_m;

// ---- Records.

// A record and the lock that lets it print in one thread at a time (a
// second thread that prints with it waits, without the GIL).
struct record {
  // Handed to the engine by reference, so what a call changes here is what the next call with the
  // record starts from.
  tably_ty e;
  // Taken in print only after the GIL is released: a thread that waited here with the GIL would
  // block the printing one as soon as that needs the GIL to write to sys.stdout. The mutex also
  // makes a record impossible to copy or move, hence the casts to record& and the unique_ptr in
  // the constructor.
  std::mutex busy;
};

// One row serves the constructor's keyword, the attribute and the repr, so a new row adds a field
// to all three; only the signature in the constructor's docstring is written by hand. `ref`
// returns a reference, so one function both reads and writes.
struct int_field {
  const char* name;
  int32_t& (*ref)(record&);
  const char* doc;
};

// The field name is pasted in rather than captured: only a lambda without captures converts to the
// plain function pointer that int_field holds.
#define TABLY_FIELD(f) [](record& r) -> int32_t& { return r.e.f; }
// The order of the rows is the order in which the repr lists them.
const int_field int_fields[] = {
    {"fpprec", TABLY_FIELD(fpprec), "Default number of significant digits for reals (16)."},
    {"kdf", TABLY_FIELD(kdf), "Digits used for reals now; reset to fpprec at $B."},
    {"line_len", TABLY_FIELD(line_len), "Line length (128), in force from the next $B."},
    {"munit", TABLY_FIELD(munit), "Unit of ordinary output (6: sys.stdout)."},
    {"eunit", TABLY_FIELD(eunit), "Unit of error messages and input-error reports (6)."},
    {"maxerr", TABLY_FIELD(maxerr), "Seriousness of the worst error message that did not stop."},
    {"lstop", TABLY_FIELD(lstop), "A message whose stop level is above lstop stops (3)."},
    {"lprint", TABLY_FIELD(lprint),
     "A message whose print level is lprint or less is not printed (3)."},
    {"errcnt", TABLY_FIELD(errcnt), "Error count: 1 per printed message, 1000000 per input error."},
    {"dblev", TABLY_FIELD(dblev), "Debug level (3); 0 prints only texts that hold $E."},
    {"max_items", TABLY_FIELD(max_items), "Arrays of more elements are summarised (0: never)."},
    {"edge_items", TABLY_FIELD(edge_items),
     "Elements shown at each end of a summarised axis (3; below 1: 1)."},
};
#undef TABLY_FIELD

// A Python int as a field's value.
int32_t to_int32(const py::handle& v, const char* name) {
  // Subclasses of int pass, so True is stored as 1; a float is refused, not rounded.
  if (!PyLong_Check(v.ptr())) throw py::type_error(std::string(name) + " must be an int");
  int overflow = 0;
  // Beyond long long this returns -1 and sets `overflow` without raising: for 2**70, x is -1 and
  // would pass the range test, so `overflow` has to be tested as well.
  const long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
  if (overflow != 0 || x < INT32_MIN || x > INT32_MAX)
    throw py::value_error(std::string(name) + " must lie in -2147483648 to 2147483647");
  return static_cast<int32_t>(x);
}

// Blanks and NULs at the end count as padding: a name stored as "run" and blanks reads back as
// "run", and one of blanks alone as the empty string.
std::string name_of(const tably_ty& e) {
  std::size_t n = sizeof e.ename;
  while (n > 0 && (e.ename[n - 1] == ' ' || e.ename[n - 1] == '\0')) --n;
  return std::string(e.ename, n);
}

// Malformed bytes become U+FFFD instead of raising. A name cut by its length in bytes may end
// inside a character: C3 A9 cut after C3 still decodes, to one U+FFFD.
py::str decoded(std::string_view s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

// A text argument: str (as UTF-8) or bytes, viewed in place.
std::string_view text_of(const py::handle& t, const char* name) {
  if (PyUnicode_Check(t.ptr())) {
    Py_ssize_t n = 0;
    // The UTF-8 form is cached inside the str object, so the view is good for as long as the
    // caller holds `t`, also without the GIL. A str with a lone surrogate has no UTF-8 form and
    // raises here.
    const char* p = PyUnicode_AsUTF8AndSize(t.ptr(), &n);
    if (!p) throw py::error_already_set();
    return {p, static_cast<std::size_t>(n)};
  }
  // Bytes are passed on as they stand, with no check that they are UTF-8.
  if (PyBytes_Check(t.ptr()))
    return {PyBytes_AS_STRING(t.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(t.ptr()))};
  throw py::type_error(std::string(name) + " must be str or bytes, not " +
                       py::str(py::type::handle_of(t).attr("__name__")).cast<std::string>());
}

// A field given to Record() by its keyword.
void set_field(record& r, const std::string& name, const py::handle& v) {
  if (name == "ename") {
    set_ename(r.e, text_of(v, "ename"));
    return;
  }
  for (const int_field& f : int_fields) {
    if (name != f.name) continue;
    f.ref(r) = to_int32(v, f.name);
    return;
  }
  throw py::type_error("Record() got an unexpected keyword argument '" + name + "'");
}

// ---- The stop: raised as tably.Stop after everything is written.

struct python_stop {
  // Plain values only, no Python object: it is thrown and caught while the GIL is released.
  int32_t stop_level, print_level, error_index;
  char name[32];
  std::size_t name_len;
};

// Leaves the engine by an exception that unwinds through tably() to the catch in print, which
// turns it into tably.Stop. The name is copied, so nothing refers to the engine's storage after
// the unwinding.
void throw_stop(const stop_info& s) {
  python_stop p{s.stop_level, s.print_level, s.error_index, {}, 0};
  // A name of 40 bytes keeps its first 32. The array then has no terminator, so readers must go by
  // name_len.
  p.name_len = std::min(s.name.size(), sizeof p.name);
  std::memcpy(p.name, s.name.data(), p.name_len);
  throw p;
}

py::handle stop_type;  // tably.Stop (a reference kept by the module for good)

// Run once at import. Passing all four values to super().__init__ keeps them in `args`, from which
// pickle and copy rebuild the exception.
const char* stop_source = R"(
class Stop(Exception):
    """A message whose stop level is above the record's lstop (or an input
    error under it) is complete: everything is written, and the record is as
    after $B.  stop_level, print_level and error_index are the message's
    (an input error: 4, 8, 0), name the record's name."""

    def __init__(self, stop_level, print_level, error_index, name):
        super().__init__(stop_level, print_level, error_index, name)
        self.stop_level = stop_level
        self.print_level = print_level
        self.error_index = error_index
        self.name = name

    def __str__(self):
        return (f"{self.name}: stop level {self.stop_level}, print level "
                f"{self.print_level}, error index {self.error_index}")
)";

// ---- print.

py::handle default_record;  // the module's own record, tably.default_record (kept for good)

// Works in three phases: arguments are read with the GIL, the engine runs without it, and errors
// are raised with it again. A bad argument therefore raises before anything is printed.
void print(py::handle text, py::handle rec, const data_args& data, py::handle ptext) {
  // Has to precede the lock: a sys.stdout written in Python can call print again from its write
  // method, and a thread must not lock a std::mutex it already holds.
  refuse_inside_engine("tably.print");
  if (!rec.is_none() && !py::isinstance<record>(rec))
    throw py::type_error("record must be a tably.Record or None, not " +
                         py::str(py::type::handle_of(rec).attr("__name__")).cast<std::string>());
  record& r = (rec.is_none() ? default_record : rec).cast<record&>();
  const std::string_view t = text_of(text, "text");
  // Declared outside the block that releases the GIL, so that the arrays outlive the engine's run
  // and their references are dropped with the GIL held.
  call_data c;
  take_data(c, data);
  if (!ptext.is_none()) c.d.ptext = text_of(ptext, "ptext");

  clear_stream_error();
  // Carries the stop out of the block below, where no Python exception can be built for want of
  // the GIL.
  std::optional<python_stop> stop;
  {
    // The guards are undone in reverse order, so the record is unlocked before this thread waits
    // for the GIL. Exceptions other than a stop also pass through them, on to print_entry.
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> hold(r.busy);
    engine_running running;
    try {
      tably(r.e, t, c.d);
    } catch (const python_stop& s) {
      stop = s;
    }
  }
  // Comes before the stop: if this throws, the stop is not raised.
  raise_stream_error();
  if (stop) {
    // Puts the message out before the traceback of the Stop that reports it.
    flush_python_streams();
    PyErr_SetObject(stop_type.ptr(),
                    stop_type(stop->stop_level, stop->print_level, stop->error_index,
                              decoded({stop->name, stop->name_len}))
                        .ptr());
    throw py::error_already_set();
  }
}

// print's arguments are read with the vector call protocol: pybind11's own
// reading of keyword arguments costs more than a short call of the engine.
const char* const print_arg_names[] = {"text", "record", "idat", "rdat", "imat",
                                       "rmat", "zdat",   "zmat", "ix",   "ptext"};
constexpr int print_args = sizeof print_arg_names / sizeof *print_arg_names;
// Same order as print_arg_names.
PyObject* print_arg_strings[print_args];  // interned at import

// Keywords spelled out in a call are normally interned by Python, so comparing pointers finds them
// in the first pass. Names built at run time, as in print(**d), may need the second. Returns -1
// for an unknown name.
int print_arg_index(PyObject* name) {
  for (int i = 0; i < print_args; ++i)
    if (name == print_arg_strings[i]) return i;
  for (int i = 0; i < print_args; ++i)  // a keyword that is equal but not the interned string
    if (PyUnicode_Check(name) && PyUnicode_Compare(name, print_arg_strings[i]) == 0) return i;
  return -1;
}

// The vector call puts the positional values first in `args`, then the keyword values in the order
// of `kwnames`, which is null when there are none. All references are borrowed from the caller,
// who keeps them alive during the call.
PyObject* print_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  try {
    // Null means not given, which differs from None: text=None fills its slot and is refused later
    // by text_of.
    PyObject* v[print_args] = {};
    // Keeps the arrays and ptext keyword-only, and keeps the loop below within `v`.
    if (nargs > 2)
      throw py::type_error("print() takes at most 2 positional arguments (" +
                           std::to_string(nargs) + " given)");
    for (Py_ssize_t i = 0; i < nargs; ++i) v[i] = args[i];
    const Py_ssize_t nk = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t j = 0; j < nk; ++j) {
      PyObject* k = PyTuple_GET_ITEM(kwnames, j);
      const int i = print_arg_index(k);
      if (i < 0)
        throw py::type_error("print() got an unexpected keyword argument '" +
                             py::str(k).cast<std::string>() + "'");
      // Catches print(t, text=u), where the positional value already fills slot 0.
      if (v[i])
        throw py::type_error(std::string("print() got multiple values for argument '") +
                             print_arg_names[i] + "'");
      // For print(t, r, idat=x, ix=y), nargs is 2: args[2] is x and goes to slot 2, args[3] is y
      // and goes to slot 8.
      v[i] = args[nargs + j];
    }
    if (!v[0]) throw py::type_error("print() missing required argument 'text'");
    const auto h = [&v](int i) { return py::handle(v[i] ? v[i] : Py_None); };
    // Slots 2 to 8 initialise data_args by position, so print_arg_names and the members of
    // data_args must keep the same order.
    print(h(0), h(1), {h(2), h(3), h(4), h(5), h(6), h(7), h(8)}, h(9));
    Py_RETURN_NONE;
  } catch (...) {
    // No C++ exception may pass into the interpreter: it becomes the pending Python error, which
    // the null result announces.
    py::detail::translate_exception(std::current_exception());
    return nullptr;
  }
}

// Python keeps a pointer to this definition, so it must have static storage. The flags make the
// interpreter call print_entry with its four parameters despite the cast, and the "--" line lets
// inspect read the signature.
PyMethodDef print_def = {
    "print", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(print_entry)),
    METH_FASTCALL | METH_KEYWORDS,
    "print(text, record=None, *, idat=None, rdat=None, imat=None, rmat=None, zdat=None, zmat=None, "
    "ix=None, "
    "ptext=None)\n--\n\n"
    "Prints `text` with its directives, using `record` (None: tably.default_record).\n\n"
    "idat and ix take 1-D integer arrays or sequences of ints, rdat float32 or float64, zdat\n"
    "complex64 or complex128, imat, rmat and zmat 2-D arrays of those dtypes in any layout;\n"
    "ptext is the text $P inserts.  Raises tably.Stop when a message stops."};

// ---- Captures.

class capture {
 public:
  // Only notes the unit; collecting starts in enter, and the object can be entered again after
  // exit.
  explicit capture(int32_t unit) : unit_(unit) {}
  ~capture() {
    if (cap_) {
      py::gil_scoped_release
          unlocked;  // the unit's lock may wait for a line that waits for the GIL
      cap_.reset();
    }
  }
  capture& enter() {
    refuse_inside_engine("tably.capture");
    if (cap_) throw std::runtime_error("tably: this capture is already active");
    // Carries the failure out of the block, since the Python error can be set only with the GIL
    // held.
    bool full = false;
    {
      py::gil_scoped_release unlocked;
      try {
        cap_ = std::make_unique<unit_capture>(unit_);
      } catch (const std::length_error&) {
        full = true;
      }
    }
    if (full) {
      PyErr_SetObject(PyExc_OSError,
                      py::make_tuple(EMFILE, "no free unit for tably.capture").ptr());
      throw py::error_already_set();
    }
    // Reached only on success, so a failed enter leaves the text of the previous capture readable.
    text_.clear();
    return *this;
  }
  // Ignores the exception details and returns None, so an exception from the with block goes on. A
  // second call does nothing.
  void exit(const py::args&) {
    refuse_inside_engine("tably.capture");
    if (!cap_) return;
    // Copied before the reset, which destroys the object that holds the lines.
    text_ = cap_->str();
    py::gil_scoped_release unlocked;
    cap_.reset();
  }
  py::str text() const { return decoded(cap_ ? cap_->str() : text_); }
  int32_t unit() const { return unit_; }

 private:
  int32_t unit_;
  // Set exactly while the capture is active.
  std::unique_ptr<unit_capture> cap_;
  std::string text_;
};

// ---- Units.

int32_t open_python(const py::object& path) {
  refuse_inside_engine("tably.open_unit");
  // fsencode takes str, bytes and path objects, and gives back the original bytes of file names
  // that Python could not decode.
  const py::bytes name = py::module_::import("os").attr("fsencode")(path);
  const std::string s = name;
  // c_str() would end at the NUL, and "a\0b" would open, and empty, the file "a".
  if (s.find('\0') != std::string::npos)
    throw py::value_error("tably.open_unit: the path holds a NUL character");
  int32_t status = 0;
  int32_t unit = 0;
  {
    py::gil_scoped_release unlocked;
    unit = open_unit(s.c_str(), status);
  }
  if (unit == 0) {
    // OSError built from errno, message and path picks its own subclass: ENOENT raises
    // FileNotFoundError.
    PyErr_SetObject(PyExc_OSError, py::make_tuple(status, std::strerror(status),
                                                  py::module_::import("os").attr("fsdecode")(path))
                                       .ptr());
    throw py::error_already_set();
  }
  return unit;
}

// Takes a long long so that a number outside int32_t gets EBADF as well. Without the range test,
// 4294967304 would be narrowed to 8 and close unit 8.
int32_t close_python(long long unit) {
  refuse_inside_engine("tably.close_unit");
  if (unit == 0 || unit == 6 || unit < INT32_MIN || unit > INT32_MAX) return EBADF;
  py::gil_scoped_release unlocked;
  return close_unit(static_cast<int32_t>(unit));
}

}  // namespace

}  // namespace tably_py

// The order matters: Stop exists before print can raise it, Record is registered before
// default_record is made, and the argument names are interned before print is published.
PYBIND11_MODULE(tably, m) {
  using namespace tably_py;
  namespace py = pybind11;
  m.doc() =
      "tably: formatted output for numerical programs.\n\n"
      "tably.print(text, record, idat=..., rmat=...) prints a text with $ directives and NumPy\n"
      "arrays: numbers in chosen fields, vectors and matrices with index labels in column\n"
      "blocks that fit the line, tables with headings, framed error messages.";

  set_up_numpy();
  attach_python_streams();
  set_stop_handler(throw_stop);

  py::dict scope;
  // The class takes its __module__ from this name, so tracebacks show tably.Stop and pickle finds
  // it.
  scope["__name__"] = "tably";
  py::exec(stop_source, scope);
  stop_type = py::object(scope["Stop"]).release();
  m.attr("Stop") = stop_type;

  py::class_<record> rec(
      m, "Record",
      "Options and state that last from one call to the next: one record per stream of "
      "messages.  Every caller field is a keyword of the constructor and an attribute.");
  rec.def(
      py::init([](const py::kwargs& kw) {
        auto r = std::make_unique<record>();
        // Fields that are not given keep the defaults of tably_ty; the first unknown keyword or
        // bad value raises, and the record is discarded.
        for (auto [k, v] : kw) set_field(*r, py::str(k), v);
        return r;
      }),
      "Record(*, ename='Undefined', fpprec=16, kdf=16, line_len=128, munit=6, eunit=6, maxerr=0,\n"
      "       lstop=3, lprint=3, errcnt=0, dblev=3, max_items=0, edge_items=3)");
  rec.def_property(
      "ename", [](record& r) { return decoded(name_of(r.e)); },
      [](record& r, const py::object& v) { set_ename(r.e, text_of(v, "ename")); },
      "The record's name, printed in error headers (the first 32 bytes).");
  for (const int_field& f : int_fields) {
    // The setters outlive this loop; they copy two pointers whose targets, the table's functions
    // and literals, last as long as the module.
    const auto ref = f.ref;
    const char* name = f.name;
    rec.def_property(
        name, [ref](record& r) { return ref(r); },
        [ref, name](record& r, const py::object& v) { ref(r) = to_int32(v, name); }, f.doc);
  }
  rec.def_property_readonly(
      "lentry", [](const record& r) { return r.e.lentry; },
      "State: 0 fresh, 1 ordinary, 2 and 3 a message open, 5 a suppressed one, "
      "negative a table open.");
  rec.def_property_readonly(
      "ounit", [](const record& r) { return r.e.ounit; }, "The unit lines go to now.");
  rec.def_property_readonly(
      "lenlin", [](const record& r) { return r.e.lenlin; }, "The line length in force now.");
  // Reads through the Python attributes, and its output, such as tably.Record(ename='Undefined',
  // fpprec=16, ...), is itself a valid constructor call.
  rec.def("__repr__", [](py::object self) {
    std::string s = "tably.Record(ename=" + py::repr(self.attr("ename")).cast<std::string>();
    for (const int_field& f : int_fields)
      s += std::string(", ") + f.name + "=" + py::str(self.attr(f.name)).cast<std::string>();
    return s + ")";
  });
  default_record = rec().release();
  m.attr("default_record") = default_record;

  for (int i = 0; i < print_args; ++i)
    print_arg_strings[i] = PyUnicode_InternFromString(print_arg_names[i]);
  m.attr("print") = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&print_def, nullptr, m.attr("__name__").ptr()));

  py::class_<text_problem>(m, "TextProblem", "The first input error a text alone decides.")
      .def_readonly("ierr", &text_problem::ierr,
                    "The input error (0: none the text alone decides).")
      .def_readonly("position", &text_problem::position,
                    "The last text position consumed (1-based).")
      .def_property_readonly(
          "detail", [](const text_problem& p) { return decoded(p.detail); },
          "The report's detail line, as the engine prints it.")
      .def("__repr__", [](const text_problem& p) {
        return "tably.TextProblem(ierr=" + std::to_string(p.ierr) +
               ", position=" + std::to_string(p.position) +
               ", detail=" + py::repr(decoded(p.detail)).cast<std::string>() + ")";
      });
  m.def(
      "check_text", [](const py::object& t) { return check_text(text_of(t, "text")); },
      py::arg("text"),
      "Checks a text without printing anything: the first input error that the text alone "
      "decides.");

  py::class_<capture>(
      m, "capture",
      "with tably.capture(unit=6) as c: ... collects the unit's lines; c.text holds every "
      "line written meanwhile, each followed by a line end.")
      .def(py::init<int32_t>(), py::arg("unit") = 6)
      .def("__enter__", &capture::enter, py::return_value_policy::reference_internal)
      .def("__exit__", &capture::exit)
      .def_property_readonly("text", &capture::text)
      .def_property_readonly("unit", &capture::unit);

  m.def("open_unit", &open_python, py::arg("path"),
        "Opens `path` for writing (created, or emptied) as a new unit and returns it; raises "
        "OSError.");
  m.def("close_unit", &close_python, py::arg("unit"),
        "Closes a unit opened by open_unit.  Returns 0, or the errno of its first failed write or "
        "of the "
        "close (EBADF for a unit that is not open, and for 0 and 6).");
}
