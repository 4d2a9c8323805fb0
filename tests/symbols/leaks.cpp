// A library that leaks: linked with the engine's objects, it exports four
// symbols that the installed headers do not declare, one of them with the
// name of an interface function in a namespace of the internals.  The
// exported-symbol check must name exactly these four.
#include <tably/export.h>

namespace tably_d_m {
TABLY_API int leaked_engine_helper(int n) { return n + 1; }
}  // namespace tably_d_m

namespace dtablycall_m {
TABLY_API int leaked_slots = 0;
TABLY_API void tably(int n) { leaked_slots = n; }
}  // namespace dtablycall_m

extern "C" TABLY_API int leaked_c_entry(void) { return dtablycall_m::leaked_slots; }
