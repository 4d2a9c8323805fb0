// Single numbers: $I, $R, $X, the digits setting $D, the user formats $F,
// and the further values printed with them by $G and $J.
#include <cmath>
#include <cstdint>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t numdig = 16;

// An integer in the narrowest field that holds it.
void put_narrow_int(ctx& c, int32_t v) {
  if (v == 0) {
    append_min_int(c, 0);
    return;
  }
  const int64_t mag = v < 0 ? -int64_t{v} : int64_t{v};  // 2147483648 has a magnitude here
  append_int(c, get_formati(mag, v < 0 ? 1 : 0, c.w.iwmin, 1), v);
}

// Digits (no sign) after position ntext; ntext ends on the last one read.
// Counts saturate rather than overflow.
int32_t read_digits(ctx& c) {
  int32_t v = 0;
  while (c.w.ntext < c.w.lentxt) {
    char ch = at(c, c.w.ntext + 1);
    if (ch < '0' || ch > '9') break;
    v = v > (INT32_MAX - 9) / 10 ? INT32_MAX : 10 * v + (ch - '0');
    ++c.w.ntext;
  }
  return v;
}

[[noreturn]] void bad_spec(ctx& c) { tably_error(c, 1, "Problem with text of user format."); }

// The width after the format letter at ntext: at least 1, used as
// max_field when it is wider than any field can be.
int32_t read_width(ctx& c) {
  int32_t w = getint(c);
  if (w < 1) tably_error(c, 1, "Field width for a format statement must be > 0");
  return w > max_field ? max_field : w;
}

// "Iw" or "Iw.m" with the letter at ntext.
field read_user_int_spec(ctx& c) {
  field f{fkind::integer, read_width(c), 0, 0};
  if (c.w.ntext < c.w.lentxt && at(c, c.w.ntext + 1) == '.') {
    ++c.w.ntext;
    const int32_t m = read_digits(c);
    f.m = m > max_field ? max_field : m;
  }
  return f;
}

// Input error 5 unless the count of the directive finds that many values
// left after the cursor.
void need_values(ctx& c, int32_t cursor, int32_t bnd, std::string_view name) {
  if (int64_t{cursor} + c.w.num > bnd) {
    c.w.errdat = bnd;
    tably_error(c, 5, name);
  }
}

// n more values of rdat (idat) in the user real (integer) field.  A field
// that would pass the line length starts a new line; the count is checked
// against the data first, so that nothing is printed when it is too large.
void g_output(ctx& c) {
  if (!c.w.has_fmtg) tably_error(c, 7, "G");
  arrchk(c, "Rrdat");
  need_values(c, c.w.nrdat, c.w.bndr, "rdat");
  for (int32_t i = 0; i < c.w.num; ++i) {
    if (c.w.lbuf > 0 && c.w.lbuf + c.w.iwg > c.e.lenlin) bufout(c);
    double x = next_rdat(c);
    if (x == 0) x = 0.0;  // a negative zero prints as zero
    append_real(c, c.w.fmtg, x);
  }
}

void j_output(ctx& c) {
  if (!c.w.has_fmtj) tably_error(c, 7, "J");
  arrchk(c, "Iidat");
  need_values(c, c.w.nidat, c.w.bndi, "idat");
  for (int32_t i = 0; i < c.w.num; ++i) {
    if (c.w.lbuf > 0 && c.w.lbuf + c.w.iwj > c.e.lenlin) bufout(c);
    append_int(c, c.w.fmtj, next_idat(c));
  }
}

}  // namespace

field read_user_real_spec(ctx& c) {
  const char letter = at(c, c.w.ntext);
  if (letter == 'D') {
    // kdf + 1 significant digits.  A setting of 0 or below (digits after the
    // point) has no scientific meaning and is used as 1; the width is kept
    // within max_field.
    int32_t kd = c.e.kdf;
    if (kd < 1) kd = 1;
    if (kd > max_field - 8) kd = max_field - 8;
    return field{fkind::sci, kd + 8, kd, 0};
  }
  if (letter != 'F' && letter != 'E') {
    c.w.c = letter;
    tably_error(c, 11, "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a ");
  }
  field f{letter == 'F' ? fkind::fixed : fkind::sci, read_width(c), 0, 0};
  if (c.w.ntext >= c.w.lentxt || at(c, c.w.ntext + 1) != '.') bad_spec(c);
  ++c.w.ntext;
  const int32_t d = read_digits(c);
  f.d = d > max_field ? max_field : d;
  return f;
}

void dir_I(ctx& c) { put_narrow_int(c, next_idat(c)); }

void dir_X(ctx& c) {
  int32_t k = getint(c);
  if (k < 1) k = 1;
  put_narrow_int(c, ix_at(c, k));
}

void dir_R(ctx& c) {
  const double x = next_rdat(c);
  // Zeros, NaNs and infinities have fixed texts: "0.", "NaN", "Inf", "-Inf".
  if (x == 0) {
    append_real(c, field{fkind::fixed, 2, 0, 0}, 0.0);
    return;
  }
  if (!std::isfinite(x)) {
    append_real(c, field{fkind::fixed, std::isnan(x) ? 3 : (x < 0 ? 4 : 3), 0, 0}, x);
    return;
  }
  const double a = std::fabs(x);
  const field f = get_format(a, a, x < 0 ? 1 : 0, c.w.iwmin, c.e.kdf);
  if (c.w.lbuf > 0 && c.w.lbuf + f.w > lbufmax - 1) bufout(c);
  append_real(c, f, x);
}

void dir_D(ctx& c) {
  const int32_t k = getint(c);
  c.e.kdf = k < numdig ? k : numdig;
  // No digits at all ("$D", "$D-") restores the default.
  if (k == 0 && at(c, c.w.ntext) != '0') c.e.kdf = c.e.fpprec;
}

void dir_F(ctx& c) {
  if (c.w.ntext >= c.w.lentxt) tably_error(c, 4, " ");
  const char letter = at(c, ++c.w.ntext);
  if (letter == 'I') {
    c.w.fmtj = read_user_int_spec(c);
    c.w.iwj = c.w.fmtj.w;
    c.w.has_fmtj = true;
    j_output(c);
    return;
  }
  // read_user_real_spec reports a letter other than F, E or D.
  c.w.fmtg = read_user_real_spec(c);
  c.w.iwg = c.w.fmtg.w;
  c.w.has_fmtg = true;
  g_output(c);
}

void dir_G(ctx& c) { g_output(c); }
void dir_J(ctx& c) { j_output(c); }

}  // namespace tably_d_m
