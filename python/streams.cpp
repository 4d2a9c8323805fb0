// Units 0 and 6 through sys.stderr and sys.stdout.
//
// The engine runs without the GIL; the sink of each unit takes it for one
// line, looks the stream up in sys (so contextlib.redirect_stdout and
// pytest's capture, which replace sys.stdout between lines, are followed),
// and calls its write().  A sink must not throw: an exception from write()
// is kept for the thread's call, which raises it once the engine is done,
// and the call's later lines to Python streams are dropped.  So is an
// exception from a signal's handler (Ctrl-C) that runs between two lines.
#include "streams.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <tably/tably.hpp>

namespace tably_py {

namespace {

struct pending_error {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
};
thread_local pending_error pending;  // owned references; touched with the GIL only
thread_local int engine_depth = 0;

PyObject* write_name = nullptr;  // "write", interned, never released

struct python_stream {
  const char* sys_name;
};
python_stream out_stream{"stdout"}, err_stream{"stderr"};

// With the GIL held.
void write_to(const char* sys_name, const char* line, std::size_t n) {
  PyObject* stream = PySys_GetObject(sys_name);  // borrowed; none is no error
  if (!stream || stream == Py_None) return;
  // The line and its line end as one string, so that lines of other threads
  // written to the same stream never come between them.
  char small[512];
  std::string large;
  const char* chars = small;
  if (n < sizeof small) {
    std::memcpy(small, line, n);
    small[n] = '\n';
  } else {
    large.reserve(n + 1);
    large.append(line, n).push_back('\n');
    chars = large.data();
  }
  PyObject* text = PyUnicode_DecodeUTF8(chars, static_cast<Py_ssize_t>(n + 1), "replace");
  PyObject* result = text ? PyObject_CallMethodOneArg(stream, write_name, text) : nullptr;
  Py_XDECREF(text);
  if (result) {
    Py_DECREF(result);
    return;
  }
  PyErr_Fetch(&pending.type, &pending.value, &pending.traceback);
}

void python_sink(void* user, const char* line, std::size_t n) {
  const PyGILState_STATE gil = PyGILState_Ensure();
  if (!pending.type) write_to(static_cast<const python_stream*>(user)->sys_name, line, n);
  // A signal's handler (KeyboardInterrupt) runs here, in the main thread,
  // so that a long print to a stream can be interrupted.
  if (!pending.type && PyErr_CheckSignals() != 0)
    PyErr_Fetch(&pending.type, &pending.value, &pending.traceback);
  PyGILState_Release(gil);
}

}  // namespace

void attach_python_streams() {
  write_name = PyUnicode_InternFromString("write");
  if (!write_name) throw py::error_already_set();
  for (auto [unit, stream] : {std::pair{6, &out_stream}, std::pair{0, &err_stream}}) {
    if (const int32_t err = tably_d_m::attach_unit_sink(unit, python_sink, stream))
      throw std::runtime_error("tably: unit " + std::to_string(unit) +
                               " cannot be attached: " + std::strerror(err));
  }
}

engine_running::engine_running() { ++engine_depth; }
engine_running::~engine_running() { --engine_depth; }

void refuse_inside_engine(const char* what) {
  if (engine_depth > 0)
    throw std::runtime_error(
        std::string("tably: ") + what +
        " from code that runs while tably writes a line (a stream's write()) is refused");
}

bool stream_error_pending() { return pending.type != nullptr; }

void raise_stream_error() {
  if (!pending.type) return;
  PyErr_Restore(pending.type, pending.value, pending.traceback);
  pending = {};
  throw py::error_already_set();
}

void clear_stream_error() {
  Py_CLEAR(pending.type);
  Py_CLEAR(pending.value);
  Py_CLEAR(pending.traceback);
}

void flush_python_streams() {
  for (const char* name : {"stdout", "stderr"}) {
    PyObject* stream = PySys_GetObject(name);
    if (!stream || stream == Py_None) continue;
    PyObject* result = PyObject_CallMethod(stream, "flush", nullptr);
    if (result)
      Py_DECREF(result);
    else
      PyErr_Clear();
  }
}

}  // namespace tably_py
