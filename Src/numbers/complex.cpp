// Complex output: $ZR (each part in its own automatic field), $ZF (state the
// user complex format and print with it), $ZG (print with it), $ZV (the rest
// of zdat as a vector with index labels) and the letter dispatch after $Z.
//
// The user complex format is held as two field values, so a spec of any
// length is accepted: nothing of it is kept as text.  A field wider than the
// line buffer prints as the field rules print a clamped field.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "numbers/vector_layout.hpp"

namespace tably_d_m {

namespace {

// One part of $ZR: "0." for a zero, "NaN", or the part in its own field.
void zr_part(ctx& c, double x) {
  if (x == 0) {
    append(c, "0.");
    return;
  }
  if (std::isnan(x)) {
    append(c, "NaN");
    return;
  }
  // An infinity is sized as the largest double.
  const double a = std::min(std::fabs(x), huge_real);
  const field f = get_format(a, a, x < 0 ? 1 : 0, c.w.iwmin, kdf_for(c, c.d.zdat.type));
  if (c.w.lbuf > 0 && c.w.lbuf + f.w > lbufmax - 1) bufout(c);
  append_real(c, f, x);
}

void dir_ZR(ctx& c) {
  append_char(c, '(');
  const std::complex<double> z = next_zdat(c);
  zr_part(c, z.real());
  append_char(c, ',');
  zr_part(c, z.imag());
  append_char(c, ')');
}

void dir_ZG(ctx& c) {
  if (!c.w.has_fmtz) tably_error(c, 7, detail::msg::no_format_z);
  arrchk(c, data_array::zdat);
  if (c.w.nzdat >= c.w.bndz) tably_error(c, 5, "zdat", c.w.bndz);
  if (c.w.lbuf > 0 && c.w.lbuf + c.w.iwz > c.e.lenlin) bufout(c);
  const std::complex<double> z = next_zdat(c);
  append_char(c, '(');
  append_real(c, c.w.fmtz1, z.real());
  append_char(c, ',');
  append_real(c, c.w.fmtz2, z.imag());
  append_char(c, ')');
}

void dir_ZF(ctx& c) {
  const detail::complex_format_read r = detail::read_complex_format(c.w.rd);
  if (r.p) tably_error(c, r.p);
  const field f1 = user_real_field(c, r.re, c.d.zdat.type);
  const field f2 = user_real_field(c, r.im, c.d.zdat.type);
  c.w.has_fmtz = true;
  c.w.fmtz1 = f1;
  c.w.fmtz2 = f2;
  const int64_t iwz = 3 + static_cast<int64_t>(f1.w) + f2.w;
  c.w.iwz = static_cast<int32_t>(std::min<int64_t>(iwz, 1000000000));
  dir_ZG(c);
}

// The scans of the real and the imaginary parts.
struct part_magnitudes {
  magnitudes re, im;
};
part_magnitudes merge(const part_magnitudes& a, const part_magnitudes& b) {
  return {tably_d_m::merge(a.re, b.re), tably_d_m::merge(a.im, b.im)};
}

void dir_ZV(ctx& c) {
  const vector_ref& z = arrchk(c, data_array::zdat);
  const vec_labels lab = get_row_label(c, z.size);
  const vec_shown shown = shown_of(c, std::clamp<int64_t>(c.w.nzdat, 0, z.size), z.size);
  // A part that is zero or NaN counts as a zero here.
  const auto [re, im] = scan_shown<part_magnitudes>(shown, [&](int64_t from, int64_t n) {
    return with_complexes(z.type, z.data, [&](auto* p) {
      using part = typename std::remove_pointer_t<decltype(p)>::value_type;
      const auto* parts = reinterpret_cast<const part*>(p + from * z.stride);
      const auto k = static_cast<std::size_t>(n);
      return part_magnitudes{scan_magnitudes(parts, k, 2 * z.stride, true),
                             scan_magnitudes(parts + 1, k, 2 * z.stride, true)};
    });
  });
  const int32_t kd = kdf_for(c, z.type);
  vec_elems el;
  el.kind = vec_elems::src::complexes;
  el.a = z;
  el.f1 = get_format(re.rmax, re.rmin, re.neg, c.w.iwmin, kd);
  el.f2 = get_format(im.rmax, im.rmin, im.neg, c.w.iwmin, kd);
  el.got0 = re.got0;
  el.got0i = im.got0;
  el.w = static_cast<int32_t>(
      std::min<int64_t>(static_cast<int64_t>(el.f1.w) + el.f2.w + 4, INT32_MAX));
  vec_layout(c, el, lab, c.w.nzdat, false);
}

}  // namespace

void dir_Z(ctx& c) {
  const detail::letter_read r = detail::read_complex_letter(c.w.rd);
  if (r.p) tably_error(c, r.p);
  switch (r.letter) {
    case 'R': dir_ZR(c); return;
    case 'F': dir_ZF(c); return;
    case 'G': dir_ZG(c); return;
    case 'V': dir_ZV(c); return;
    default: dir_ZA(c); return;  // A
  }
}

}  // namespace tably_d_m
