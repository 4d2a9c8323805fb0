// $S: a sparse column held as row indices (idat) and values (rdat), printed
// as " (index,value)" entries, as many as fit on a line, each line opened by
// the text that was in the buffer when $S was met.
//
// Lines are built in a fixed local array large enough for a full buffer of
// preamble plus a line of entries, and written straight to the output unit.
#include <algorithm>
#include <cmath>

#include "numbers/vector_layout.hpp"

namespace tably_d_m {

void dir_S(ctx& c) {
  const vector_ref& idat = arrchk(c, data_array::idat);
  const vector_ref& rdat = arrchk(c, data_array::rdat);
  if (c.w.bndi != c.w.bndr) tably_error(c, 8, " ", c.w.bndi, c.w.bndr);
  c.w.nidat = std::clamp<int32_t>(c.w.nidat, 0, idat.size);
  c.w.nrdat = std::clamp<int32_t>(c.w.nrdat, 0, rdat.size);

  // Index field: as wide as the largest index of the whole array.
  uint64_t maxv = 0;
  for (int64_t k = 0; k < idat.size; ++k) {
    const int_value v = int_at(idat, k);
    if (!v.neg) maxv = std::max(maxv, v.mag);
  }
  const field fi = get_formati(maxv, 0, c.w.iwmin, 1);
  const real_setup vs = vec_setup(c, rdat, vec_shown{c.w.nrdat, rdat.size, 0});
  const int64_t ew = static_cast<int64_t>(fi.w) + vs.f.w + 4;

  int64_t lenl = std::min<int64_t>(c.e.lenlin, lbufmax);
  int64_t n = (lenl - c.w.lbuf) / ew;
  if (n <= 0) {
    if (c.w.lbuf > 0) bufout(c);
    lenl = std::min<int64_t>(c.e.lenlin, lbufmax);  // a table's last section runs on instead
    // What is left in the buffer (a part after a break mark) still heads
    // every line, so it counts against the line length.
    n = (lenl - c.w.lbuf) / ew;
  }

  // Preamble (at most the buffer's bytes) plus at most lenlin of entries.
  char line[nbufmax + lbufmax + 8];
  const int32_t pre = std::min<int32_t>(c.w.nbuf, nbufmax);
  std::copy(c.w.buf, c.w.buf + pre, line);
  for (;;) {
    const int64_t k = std::min({n, int64_t{idat.size} - c.w.nidat, int64_t{rdat.size} - c.w.nrdat});
    if (k <= 0) break;
    int32_t len = pre;
    for (int64_t e = 0; e < k; ++e) {
      const double x = real_at(rdat, c.w.nrdat + e);
      line[len++] = ' ';
      line[len++] = '(';
      len += put_int(line + len, fi, int_at(idat, c.w.nidat + e));
      line[len++] = ',';
      len += put_real(line + len, vs.f, vs.got0 ? std::fabs(x) : x);
      line[len++] = ')';
    }
    out_line(c, line, static_cast<std::size_t>(len));
    c.w.nidat += static_cast<int32_t>(k);
    c.w.nrdat += static_cast<int32_t>(k);
  }
  // The text after the directive starts a new line.
  empty_buffer(c.w);
  c.w.linebrk = no_break;
}

}  // namespace tably_d_m
