// Matrix printing: "$M" (imat), "$A" (rmat) and "$ZA" (zmat) as tables of
// column blocks that fit the line, each block a heading line and one line
// per row, optionally transposed ("$T"), with the labels of "$O".
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "engine/engine.hpp"
#include "matrix/labels.hpp"

namespace tably_d_m {

namespace {

// Every line of a matrix is built here: a row line is at most the line
// length (below 250) and a heading line one more.
constexpr int32_t row_cap = lbufmax + 32;

// What the scan of a matrix found: integers, or reals, or the real and the
// imaginary parts.
struct matrix_scan {
  int_magnitudes ints;
  magnitudes re, im;
};

// A matrix with no element needs no storage and keeps its extents (a matrix
// without rows still has its headings); one with elements but no storage
// is read as empty.
template <class T>
int32_t extent(int32_t n, const matrix_view<T>& m) {
  if (n < 0) return 0;
  if (m.data == nullptr && m.rows > 0 && m.cols > 0) return 0;
  return n;
}

// One matrix kind: how its elements are scanned and how a run of values is
// written into the columns of a row line.
struct int_values {
  field f{};
  void scan(const int32_t* v, std::size_t n, matrix_scan& s) const { s.ints = scan_int_magnitudes(v, n); }
  int32_t choose(ctx& c, matrix_scan& s) {
    f = get_formati(s.ints.maxv, s.ints.neg, c.w.iwmin, 2);
    return f.w;
  }
  char* put(char* out, const int32_t* v, std::ptrdiff_t stride, int32_t n, const matrix_scan&) const {
    return out + put_int_run(out, f, 0, v, stride, n);
  }
};

// A matrix without a nonzero real (part) gets the field of 5000 and 0.
void no_nonzero_as_5000(magnitudes& g) {
  if (g.rmax < g.rmin) {
    g.rmax = 5000;
    g.rmin = 0;
  }
}

struct real_values {
  field f{};
  void scan(const double* v, std::size_t n, matrix_scan& s) const { s.re = scan_magnitudes(v, n, 1, false); }
  int32_t choose(ctx& c, matrix_scan& s) {
    no_nonzero_as_5000(s.re);
    f = get_format(s.re.rmax, s.re.rmin, s.re.neg, c.w.iwmin, c.e.kdf);
    return std::max(f.w, 0) + 1;
  }
  char* put(char* out, const double* v, std::ptrdiff_t stride, int32_t n, const matrix_scan& s) const {
    return out + put_real_run(out, f, 1, v, stride, n, s.re.got0);
  }
};

struct complex_values {
  field f1{}, f2{};
  void scan(const std::complex<double>* v, std::size_t n, matrix_scan& s) const {
    const auto* parts = reinterpret_cast<const double*>(v);
    s.re = scan_magnitudes(parts, n, 2, false);
    s.im = scan_magnitudes(parts + 1, n, 2, false);
  }
  int32_t choose(ctx& c, matrix_scan& s) {
    no_nonzero_as_5000(s.re);  // the imaginary parts are left to the field choice
    f1 = get_format(s.re.rmax, s.re.rmin, s.re.neg, c.w.iwmin, c.e.kdf);
    f2 = get_format(s.im.rmax, s.im.rmin, s.im.neg, c.w.iwmin, c.e.kdf);
    return std::max(f1.w, 0) + std::max(f2.w, 0) + 4;
  }
  char* put(char* out, const std::complex<double>* v, std::ptrdiff_t stride, int32_t n,
            const matrix_scan& s) const {
    return out + put_complex_run(out, f1, f2, v, stride, n, s.re.got0, s.im.got0);
  }
};

// iwmin is 0 whenever no matrix is being printed, also after an input error.
struct iwmin_guard {
  work& w;
  ~iwmin_guard() { w.iwmin = 0; }
};

// Step 7: the text pending in the line buffer opens the first heading line
// when it fits the corner; otherwise it is written first.  A part after a
// break mark stays pending as the corner when it fits, else it is written
// as a line of its own too, so that no character is lost.
void settle_pending(ctx& c, int32_t krw2) {
  if (c.w.lbuf > krw2) bufout(c);
  if (c.w.lbuf > krw2 + 1) write_buffer_line(c);
}

template <class T, class Values>
void process_matrix(ctx& c, const matrix_view<T>& m, Values values) {
  iwmin_guard guard{c.w};

  // Scan.
  const int32_t nrows = extent(m.rows, m), ncols = extent(m.cols, m);
  matrix_scan s;
  values.scan(m.data, static_cast<std::size_t>(nrows) * static_cast<std::size_t>(ncols), s);

  // Transposition and the label options.
  const reading::matrix_read opts = reading::read_matrix(c.w.rd);
  if (opts.p) tably_error(c, opts.p);
  const bool trans = opts.trans;
  const int32_t bndm1 = trans ? ncols : nrows;  // printed rows
  const int32_t bndm2 = trans ? nrows : ncols;  // printed columns

  // Labels.
  axis_labels cols, rows;
  set_labels(cols, opts.cols, true);
  set_labels(rows, opts.rows, false);
  layout_labels(cols, bndm2);
  layout_labels(rows, bndm1);
  const int32_t krw1 = cols.krw, krw2 = rows.krw;
  c.w.iwmin = krw1 + 1;

  // Column width and value fields.
  const int32_t iw = values.choose(c, s);

  settle_pending(c, krw2);

  // Fit.  A line length at or above the buffer size lies outside the limits;
  // the lines are then kept within the buffer.
  const int32_t len = std::min(c.e.lenlin, lbufmax - 1);
  if (len < krw2 + iw) tably_error(c, 10, "", krw2 + iw, clamp_lenlin(c.e.lenlin));
  const int32_t n = (len - krw2) / iw;

  if (bndm2 == 0) {  // no columns: only the pending text, as a line
    if (c.w.lbuf > 0) write_buffer_line(c);
    return;
  }

  const int32_t lead = std::clamp((iw - c.w.iwmin + 1) / 2, 0, std::max(iw - krw1, 0));
  char line[row_cap];
  for (int32_t c0 = 1; c0 <= bndm2; c0 += n) {
    const int32_t c1 = std::min(c0 + n - 1, bndm2);

    // Heading line: the corner, then one centred heading per column.
    // The pending text opens the first one; it stays pending until the
    // line is written, so that a label text that runs past the end of the
    // text is reported with it.
    std::memset(line, ' ', static_cast<std::size_t>(krw2 + 1));
    if (c0 == 1 && c.w.lbuf > 0) std::memcpy(line, c.w.buf, static_cast<std::size_t>(c.w.lbuf));
    char* p = line + krw2 + 1;
    for (int32_t col = c0; col <= c1; ++col) {
      take_label_texts(c, cols);
      std::memset(p, ' ', static_cast<std::size_t>(iw));
      put_label(cols, col, p + lead);
      p += iw;
    }
    c.w.lbuf = 0;  // the pending text is now part of the table
    out_line(c, line, static_cast<std::size_t>(p - line));

    // Row lines; the row texts start again in every block.
    rows.krm = rows.krm_first;
    for (int32_t r = 1; r <= bndm1; ++r) {
      take_label_texts(c, rows);
      p = line + put_label(rows, r, line);
      // Row r across the block: along a column of the array when
      // transposed, else across its columns, one column length apart.
      const T* first = trans ? &m(c0, r) : &m(r, c0);
      p = values.put(p, first, trans ? 1 : std::ptrdiff_t{m.rows}, c1 - c0 + 1, s);
      out_line(c, line, static_cast<std::size_t>(p - line));
    }
  }
}

// The directive case around the matrix: the buffer is empty afterwards and
// no break position is set.
template <class T, class Values>
void matrix_directive(ctx& c, const matrix_view<T>& m, Values values) {
  process_matrix(c, m, values);
  c.w.linebrk = no_break;
  c.w.lbuf = 0;
}

}  // namespace

void dir_M(ctx& c) {
  if (!c.d.imat) tably_error(c, 2, "Mimat");
  matrix_directive(c, *c.d.imat, int_values{});
}

void dir_A(ctx& c) {
  if (!c.d.rmat) tably_error(c, 2, "Armat");
  matrix_directive(c, *c.d.rmat, real_values{});
}

void dir_ZA(ctx& c) {
  if (!c.d.zmat) tably_error(c, 2, "Zzmat");
  matrix_directive(c, *c.d.zmat, complex_values{});
}

}  // namespace tably_d_m
