// Internal interface of the engine: the working state of one call, the call
// context every directive handler receives, the line buffer helpers and the
// services of the scanner.  Not installed.
#pragma once

#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/data.hpp"
#include "numbers/fields.hpp"
#include "tably/reading.hpp"
#include "tably/tably.hpp"

namespace tably_d_m {

// The line buffer holds 250 display columns; its bytes are sized for the
// worst case of UTF-8, four bytes a column.  Zero-width characters past the
// bytes are dropped, as any text past the buffer is.
inline constexpr int32_t lbufmax = 250;       // columns of the line buffer
inline constexpr int32_t nbufmax = 4 * lbufmax;  // its bytes
inline constexpr int32_t unsized = -1000001;  // array not yet looked at
inline constexpr int32_t no_break = 100000;   // linebrk: no position set
inline constexpr int32_t no_break_after = 10000;  // the same, after a line was written

// The texts of the input errors that depend on more than the text (the
// others are the reader's, detail::msg): a table's, a matrix label's.
namespace msg {
inline constexpr std::string_view h_row = "Are you starting a table without ending a previous one with $B?";
inline constexpr std::string_view t_two_columns = "Two columns must appear before the end of line";
inline constexpr std::string_view t_too_wide = "$H column is too wide for the line_length";
inline constexpr std::string_view t_too_long = "$H table is way too long";
inline constexpr std::string_view t_no_store = "Error on open of needed scratch file.";
inline constexpr std::string_view m_past_end = "Attempt to access text past the end.  Bad count on heading?";
}  // namespace msg

// Copies n characters: short runs with a few overlapping word copies, since
// a copy whose length is only known to be bounded is inlined as a block move
// that is slow to start.  For runs of plain text and the binding's copies of
// a call's texts.
inline void copy_plain(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

// Thrown by tably_error once the report is printed; tably() catches it and
// the call ends.  It never leaves the engine.  It carries the error and the
// text position of the report.
struct call_ended {
  int32_t ierr = 0;
  int32_t position = 0;
};

// Working state of one call.  Text positions are 1-based (the reader's
// ntext and lentxt).  Positions on the line (lbuf, linebrk, lbufh, the
// table's breaks) count display columns; nbuf and nbufh are the bytes of
// the buffer they stand for.  While nbuf equals lbuf every character in the
// buffer is one byte and one column wide, and buffer position p is
// buf[p - 1].
struct work {
  char buf[nbufmax + 8];
  int32_t lbuf = 0;  // columns in use
  int32_t nbuf = 0;  // bytes in use
  detail::reader rd;    // the text, ntext and lentxt
  int32_t linebrk = no_break;
  int32_t num = 1;       // count written before the directive
  int32_t nidat = 0, nrdat = 0, nzdat = 0;  // data cursors
  int32_t bndi = unsized, bndr = unsized, bndz = unsized, bndx = unsized;
  // Heading and table state.
  int32_t itb = 0, lbufh = 0, nbufh = 0, hlen = 0, lentxth = 0;
  std::string_view csh{}, hj{};  // whole characters of the text
  // Repeated section $Y ... $y.
  int32_t numr = 0, ntextr = 0;
  // Lines for ounit go to the record's scratch store (the later sections of
  // a table row or heading) instead of to the unit.
  bool to_store = false;
  // User formats of this call.
  bool has_fmtg = false, has_fmtj = false, has_fmtz = false;
  field fmtg{}, fmtj{}, fmtz1{}, fmtz2{};
  int32_t iwg = 0, iwj = 0, iwz = 0;
  // Least field width imposed by matrix printing; 0 elsewhere.
  int32_t iwmin = 0;
};

struct ctx {
  tably_ty& e;
  work& w;
  const tably_data& d;
};

// The line length in force for a record's line_len: kept within 1 to 249 so
// that a line always fits the buffer and every line written makes progress.
int32_t clamp_lenlin(int32_t line_len);
// $B and input errors: lentry 1, ounit munit, kdf fpprec, lenlin line_len.
void reset_record(tably_ty& e);

// ---- Line buffer (lineout.cpp).  Every write into buf goes through these;
// none writes past column 250 or past the buffer's bytes.
inline std::string_view held(const work& w) { return {w.buf, static_cast<std::size_t>(w.nbuf)}; }
inline void empty_buffer(work& w) {
  w.lbuf = 0;
  w.nbuf = 0;
}
// Room for ASCII characters: columns and bytes alike.
inline int32_t ascii_room(const work& w) { return std::min(lbufmax - w.lbuf, nbufmax - w.nbuf); }
void append(ctx& c, std::string_view s);  // the whole characters that fit
void append_char(ctx& c, char ch);         // ASCII; dropped when the buffer is full
void append_blanks(ctx& c, int32_t n);     // clamped to the room left
// A field that does not fit the room left is preceded by one bufout; if it
// still does not fit, it is written in the room left (as asterisks).
void append_real(ctx& c, const field& f, double x);
void append_int(ctx& c, const field& f, int_value v);
void append_min_int(ctx& c, int_value v);
void bufout(ctx& c);          // one line, or one table section when lentry < 0
void bufout_ordinary(ctx& c);
void done(ctx& c);            // end of a text
// Writes the buffer as one line to ounit (an empty line when it is empty),
// empties the buffer and clears the break mark.
void write_buffer_line(ctx& c);
// Writes one line to ounit, or to the scratch store while a table's later
// sections are being written.  Every line of the engine for ounit goes here.
void out_line(ctx& c, const char* chars, std::size_t n);

// ---- Scanner services (scan.cpp).
// Runs one call of the engine (tably() is a thin wrapper around it).
// Returns the input error that ended the call, if one did.
call_ended run_call(tably_ty& e, std::string_view text, const tably_data& data);
// The data arrays the scanner reads element by element, with their cursors.
enum class data_array : uint8_t { idat, rdat, zdat, ix };
// Looks at an optional array on its first use in a call (its size goes to
// bndi, bndr, bndz or bndx and its cursor starts at 0) and hands it on.  An
// absent array reports input error 2 (and so ends the call); so does one
// whose element type is not of its kind.
const vector_ref& arrchk(ctx& c, data_array which);
// The next element of idat, rdat, zdat (arrchk included); input error 5 when
// the data is used up.
int_value next_idat(ctx& c);
double next_rdat(ctx& c);
std::complex<double> next_zdat(ctx& c);
// ix(k), 1-based (arrchk included); input error 5 when k is beyond its size.
// ix holds index values: one outside the 32-bit range is input error 1.
int32_t ix_at(ctx& c, int32_t k);
// Element k (0-based) of an integer array used as an index or a count, such
// as idat(1) as the error index of $E: input error 1 when it lies outside
// the 32-bit range ("ix(k) = v lies outside ..." with `name` "ix").
int32_t index_value(ctx& c, const vector_ref& a, int64_t k, std::string_view name);
// The digits setting for reals of element type t: kdf, but at most 7 for
// single precision, which holds no more.
inline int32_t kdf_for(const ctx& c, element_type t) { return is_single(t) && c.e.kdf > 7 ? 7 : c.e.kdf; }

// ---- Error messages (errors.cpp).
bool dir_E(ctx& c);  // true when the call ends with it (a suppressed message)
void close_message(ctx& c);  // closing an open message (lentry 2 or 3)
// Prints the input-error report and ends the call.  The numbers a report
// quotes are arguments: ierr 5 the bound (n1); 8 the sizes of idat and rdat
// (n1, n2); 9 the words per string and the elements left (n1, n2); 10 the
// line length needed and the line length in force (n1, n2).  The text
// position is the reader's ntext.
[[noreturn]] void tably_error(ctx& c, int32_t ierr, std::string_view errtxt, int64_t n1 = 0, int64_t n2 = 0);
// The report of an error a reading step found.
[[noreturn]] void tably_error(ctx& c, const detail::problem& p);

// ---- Tables (table.cpp).
void heading_start(ctx& c);       // $H at the start of a line outside tables
void heading_column_end(ctx& c);  // the scan reached lentxt while lentry < -1
void heading_Y(ctx& c);           // after the plain part of $Y, lentry < -1
void heading_y(ctx& c);           // $y while lentry < -1 (replaces the plain part)
void bufout_table(ctx& c);
void finish_table(ctx& c);
// done while lentry < 0: writes the last part of a row (or of the heading)
// and keeps the held-back lines of the rows aligned.
void done_table(ctx& c);

// ---- User formats (scalars.cpp).  The field of a real spec read by the
// reader ($F and $ZF).
// t is the element type of the array it prints (rdat, zdat), whose digits
// a "D" spec takes (kdf_for).
field user_real_field(const ctx& c, const detail::spec_read& s, element_type t);

// ---- Directives of the number and matrix parts.
void dir_I(ctx& c);
void dir_R(ctx& c);
void dir_X(ctx& c);
void dir_D(ctx& c);
void dir_F(ctx& c);  // also the count form: c.w.num values
void dir_G(ctx& c);
void dir_J(ctx& c);
void dir_V(ctx& c);
void dir_W(ctx& c);
void dir_Z(ctx& c);  // letter after $Z: R, F, G, V, A
void dir_Q(ctx& c);
void dir_S(ctx& c);
void dir_M(ctx& c);
void dir_A(ctx& c);
void dir_ZA(ctx& c);  // called by dir_Z for the letter A

}  // namespace tably_d_m
