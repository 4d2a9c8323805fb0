// Output files of a C record: open_dtably_files opens a named file (created,
// or emptied if it exists) as a new unit for the record's messages, errors or
// both; close_dtably_files closes what was opened.  Standard output (6) and
// standard error (0) are never closed.  Their reports go through the record
// u, so they run under the bridge's lock; they still belong in the
// single-threaded parts of a program.
#include <cerrno>
#include <cstring>

#include "cbinding/dtablycall.hpp"

using namespace dtablycall_m;

namespace {

// The name: the characters before the NUL, trailing blanks dropped.  A name
// longer than max_flen is never cut (a cut name may be another file): it is
// not opened.
int32_t open_named(const char* file_name, std::string_view& name) {
  std::size_t n = file_name ? std::strlen(file_name) : 0;
  while (n > 0 && file_name[n - 1] == ' ') --n;
  name = std::string_view(file_name ? file_name : "", n);
  if (n > static_cast<std::size_t>(max_flen)) return -ENAMETOOLONG;
  char path[max_flen + 1];
  std::memcpy(path, name.data(), n);
  path[n] = '\0';
  int32_t status = 0;
  const int32_t unit = tably_d_m::open_unit(path, status);
  return unit != 0 ? unit : -status;
}

stop open_locked(dtably_ty* s, int task, const char* file_name) {
  tably_d_m::set_ename(u, "open_dtably_files");
  if (!s) return std::nullopt;
  if (task == 0) {
    s->eunit = 0;
    return std::nullopt;
  }
  if (task < 1 || task > 3)
    return report(u,
                  "$E99In a call to open_$Ptably_files, the TASK argument is $I, but it must be 0, "
                  "1, 2 or 3.  Use 1 for messages, 2 for errors and 3 for both writing or closing "
                  "the same file.",
                  {7, task}, "d");
  std::string_view name;
  const int32_t unit = open_named(file_name, name);
  if (unit < 0) {
    // The two parts of report O2 are one message: the first is continued.
    const int32_t idat[] = {8, task, -unit};
    constexpr std::string_view first =
        "$E99In a call to open_$Ptably_files, the OPEN statement with task=$I, stat=$I, failed.$C";
    return fenced(u, report_stops(u, first), [&] {
      tably_d_m::tably_data d;
      d.idat = idat;
      d.ptext = "d";
      tably_d_m::tably_stoppable(u, first, d);
      d.idat = std::nullopt;
      d.ptext = name;
      tably_d_m::tably_stoppable(u,
                                 "Possible cause is that the name '$P' is a non-existent or "
                                 "invalid file name or subdirectory.",
                                 d);
    });
  }
  if (task == 1 || task == 3) s->munit = unit;
  if (task == 2 || task == 3) s->eunit = unit;
  return std::nullopt;
}

stop close_locked(dtably_ty* s) {
  tably_d_m::set_ename(u, "close_dtably_files");
  if (!s) return std::nullopt;
  const int32_t munit = s->munit, eunit = s->eunit;
  if (eunit != munit && eunit != 0 && eunit != 6) {
    if (int32_t status = tably_d_m::close_unit(eunit))
      if (stop st = report(u, "$E36Close of file failed for error unit. Stat=$I.", {9, status}))
        return st;
  }
  if (munit != 6 && munit != 0) {
    if (int32_t status = tably_d_m::close_unit(munit))
      return report(u, "$E36Close of file failed for message unit. Stat=$I.", {10, status});
  }
  return std::nullopt;
}

}  // namespace

extern "C" void open_dtably_files(dtably_ty* s, int task, const char* file_name) {
  locked([&] { return open_locked(s, task, file_name); });
}

extern "C" void close_dtably_files(dtably_ty* s) {
  locked([&] { return close_locked(s); });
}
