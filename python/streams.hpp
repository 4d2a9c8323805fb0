// Units 0 and 6 of the module write through Python's sys.stderr and
// sys.stdout, and the guard that keeps Python code run from inside a line's
// write away from the engine.
#pragma once

#include <pybind11/pybind11.h>

namespace tably_py {

namespace py = pybind11;

// Routes units 6 and 0 to sys.stdout and sys.stderr.  Each line is handed to
// the stream's write() whole, with its line end, the GIL taken for it.
void attach_python_streams();

// Marks this thread as running the engine while it lives.  The engine runs
// without the GIL; a stream's write() that calls back into the module (a
// print, a capture, a unit opened or closed) would wait for locks the engine
// holds, so the module refuses such calls with RuntimeError instead.
class engine_running {
 public:
  engine_running();
  ~engine_running();
  engine_running(const engine_running&) = delete;
  engine_running& operator=(const engine_running&) = delete;
};

// Raises RuntimeError when this thread is inside the engine (see above);
// `what` names the refused operation.
void refuse_inside_engine(const char* what);

// The first exception a stream's write() raised during this thread's engine
// call: the lines after it were dropped.  raise_stream_error() raises it and
// clears it (nothing when there was none); with the GIL held.
bool stream_error_pending();
void raise_stream_error();
void clear_stream_error();

// Flushes sys.stdout and sys.stderr, ignoring what they raise.
void flush_python_streams();

}  // namespace tably_py
