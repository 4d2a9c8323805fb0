// Placeholder of the engine core; replaced by scan.cpp, lineout.cpp, errors.cpp.
#include <cstring>
#include "engine/engine.hpp"

namespace tably_d_m {
// A line_len of 0 or less gives 1, and 300 gives 249.
int32_t clamp_lenlin(int32_t l) { return l < 1 ? 1 : (l > 249 ? 249 : l); }
// Reads munit, fpprec and line_len, so a change to one of them reaches ounit, kdf or lenlin only
// at the next reset.
void reset_record(tably_ty& e) { e.lentry = 1; e.ounit = e.munit; e.kdf = e.fpprec; e.lenlin = clamp_lenlin(e.line_len); }
// All 32 characters are written: a shorter name is padded with blanks, with no NUL added, and a
// longer one is cut.
void set_ename(tably_ty& e, std::string_view n) { for (int i = 0; i < 32; ++i) e.ename[i] = i < (int)n.size() ? n[i] : ' '; }
void append(ctx&, std::string_view) {}
void append_char(ctx&, char) {}
void append_blanks(ctx&, int32_t) {}
void append_real(ctx&, const field&, double) {}
void append_int(ctx&, const field&, int64_t) {}
void append_min_int(ctx&, int64_t) {}
void bufout(ctx&) {}
void bufout_ordinary(ctx&) {}
void done(ctx&) {}
void write_buffer_line(ctx&) {}
int32_t getint(ctx&) { return 0; }
void arrchk(ctx&, std::string_view) {}
// Neither idat nor its cursor is touched, so repeated calls keep giving 0.
int32_t next_idat(ctx&) { return 0; }
double next_rdat(ctx&) { return 0; }
std::complex<double> next_zdat(ctx&) { return {}; }
int32_t ix_at(ctx&, int32_t) { return 0; }
void dir_E(ctx&) {}
void close_message(ctx&) {}
// Leaves by throwing, so nothing after a call to it runs; the thrown call_ended keeps its zero
// defaults, whatever the arguments.
void tably_error(ctx&, int32_t, std::string_view) { throw call_ended{}; }
// The text goes out whole as one line to munit, not ounit, with directives such as $N left as
// plain characters.
void tably(tably_ty& e, std::string_view text, const tably_data&) { write_line(e.munit, text.data(), text.size()); }
}  // namespace tably_d_m
