// Single numbers: $I, $R, $X, the digits setting $D, the user formats $F,
// and the further values printed with them by $G and $J.
#include <cmath>
#include <cstdint>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

// An integer in the narrowest field that holds it.
void put_narrow_int(ctx& c, int_value v) {
  if (v.mag == 0) {
    append_min_int(c, int_value{});
    return;
  }
  append_int(c, get_formati(v.mag, v.neg ? 1 : 0, c.w.iwmin, 1), v);
}

// A width or digit count as written, kept within the widest field.
int32_t clamped(int32_t v) { return v > max_field ? max_field : v; }

// Input error 5 unless the count of the directive finds that many values
// left after the cursor.
void need_values(ctx& c, int32_t cursor, int32_t bnd, std::string_view name) {
  if (int64_t{cursor} + c.w.num > bnd) tably_error(c, 5, name, bnd);
}

// n more values of rdat (idat) in the user real (integer) field.  A field
// that would pass the line length starts a new line; the count is checked
// against the data first, so that nothing is printed when it is too large.
void g_output(ctx& c) {
  if (!c.w.has_fmtg) tably_error(c, 7, detail::msg::no_format_g);
  arrchk(c, data_array::rdat);
  need_values(c, c.w.nrdat, c.w.bndr, "rdat");
  for (int32_t i = 0; i < c.w.num; ++i) {
    if (c.w.lbuf > 0 && c.w.lbuf + c.w.iwg > c.e.lenlin) bufout(c);
    double x = next_rdat(c);
    if (x == 0) x = 0.0;  // a negative zero prints as zero
    append_real(c, c.w.fmtg, x);
  }
}

void j_output(ctx& c) {
  if (!c.w.has_fmtj) tably_error(c, 7, detail::msg::no_format_j);
  arrchk(c, data_array::idat);
  need_values(c, c.w.nidat, c.w.bndi, "idat");
  for (int32_t i = 0; i < c.w.num; ++i) {
    if (c.w.lbuf > 0 && c.w.lbuf + c.w.iwj > c.e.lenlin) bufout(c);
    append_int(c, c.w.fmtj, next_idat(c));
  }
}

}  // namespace

field user_real_field(const ctx& c, const detail::spec_read& s, element_type t) {
  if (s.letter == 'D') {
    // kdf + 1 significant digits.  A setting of 0 or below (digits after the
    // point) has no scientific meaning and is used as 1; the width is kept
    // within max_field.
    int32_t kd = kdf_for(c, t);
    if (kd < 1) kd = 1;
    if (kd > max_field - 8) kd = max_field - 8;
    return field{fkind::sci, kd + 8, kd, 0};
  }
  return field{s.letter == 'F' ? fkind::fixed : fkind::sci, clamped(s.w), clamped(s.d), 0};
}

void dir_I(ctx& c) { put_narrow_int(c, next_idat(c)); }

void dir_X(ctx& c) {
  int32_t k = c.w.rd.getint();
  if (k < 1) k = 1;
  put_narrow_int(c, int_value_of(ix_at(c, k)));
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
  const field f = get_format(a, a, x < 0 ? 1 : 0, c.w.iwmin, kdf_for(c, c.d.rdat.type));
  if (c.w.lbuf > 0 && c.w.lbuf + f.w > lbufmax - 1) bufout(c);
  append_real(c, f, x);
}

void dir_D(ctx& c) {
  const detail::digits_read r = detail::read_digits_setting(c.w.rd);
  // No digits at all ("$D", "$D-") restores the default.
  c.e.kdf = r.restore ? c.e.fpprec : detail::capped_digits(r.k);
}

void dir_F(ctx& c) {
  const detail::spec_read s = detail::read_user_format(c.w.rd);
  if (s.p) tably_error(c, s.p);
  if (s.letter == 'I') {
    c.w.fmtj = field{fkind::integer, clamped(s.w), 0, clamped(s.d)};
    c.w.iwj = c.w.fmtj.w;
    c.w.has_fmtj = true;
    j_output(c);
    return;
  }
  c.w.fmtg = user_real_field(c, s, c.d.rdat.type);
  c.w.iwg = c.w.fmtg.w;
  c.w.has_fmtg = true;
  g_output(c);
}

void dir_G(ctx& c) { g_output(c); }
void dir_J(ctx& c) { j_output(c); }

}  // namespace tably_d_m
