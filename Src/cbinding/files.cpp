// Output files of a C record: open_dtably_files opens a named file (created,
// or emptied if it exists) as a new unit for the record's messages, errors or
// both; close_dtably_files closes what was opened.  Standard output (6) and
// standard error (0) are never closed.  No lock: single-threaded phases only.
#include <cstring>

#include "cbinding/dtablycall.hpp"

using namespace dtablycall_m;

extern "C" void open_dtably_files(dtably_ty* s, int task, const char* file_name) {
  tably_d_m::set_ename(u, "open_dtably_files");
  if (!s) return;
  if (task == 0) {
    s->eunit = 0;
    return;
  }
  if (task < 1 || task > 3) {
    report(u,
           "$E99In a call to open_$Ptably_files, the TASK argument is $I, but it must be 0, 1, "
           "2 or 3.  Use 1 for messages, 2 for errors and 3 for both writing or closing the same "
           "file.",
           {7, task}, "d");
    return;
  }
  // The name: up to its NUL, at most max_flen characters, trailing blanks dropped.
  char name[max_flen + 1];
  std::size_t n = 0;
  if (file_name)
    while (n < static_cast<std::size_t>(max_flen) && file_name[n] != '\0') {
      name[n] = file_name[n];
      ++n;
    }
  while (n > 0 && name[n - 1] == ' ') --n;
  name[n] = '\0';

  int32_t status = 0;
  const int32_t unit = tably_d_m::open_unit(name, status);
  if (unit == 0) {
    report(u, "$E99In a call to open_$Ptably_files, the OPEN statement with task=$I, stat=$I, failed.$C",
           {8, task, status}, "d");
    tably_d_m::tably_data d;
    d.ptext = std::string_view(name, n);
    tably_d_m::tably(u,
                     "Possible cause is that the name '$P' is a non-existent or invalid file name "
                     "or subdirectory.",
                     d);
    return;
  }
  if (task == 1 || task == 3) s->munit = unit;
  if (task == 2 || task == 3) s->eunit = unit;
}

extern "C" void close_dtably_files(dtably_ty* s) {
  tably_d_m::set_ename(u, "close_dtably_files");
  if (!s) return;
  const int32_t munit = s->munit, eunit = s->eunit;
  if (eunit != munit && eunit != 0 && eunit != 6) {
    if (int32_t status = tably_d_m::close_unit(eunit))
      report(u, "$E36Close of file failed for error unit. Stat=$I.", {9, status});
  }
  if (munit != 6 && munit != 0) {
    if (int32_t status = tably_d_m::close_unit(munit))
      report(u, "$E36Close of file failed for message unit. Stat=$I.", {10, status});
  }
}
