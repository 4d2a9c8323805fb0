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
constexpr int32_t row_cap = nbufmax + 8 * lbufmax;  // bytes: UTF-8 texts and labels

// What the scan of a matrix found: integers, or reals, or the real and the
// imaginary parts.
struct matrix_scan {
  int_magnitudes ints;
  magnitudes re, im;
};

// One matrix kind: how its elements are scanned and how a run of values is
// written into the columns of a row line, for elements of type T.
struct int_values {
  field f{};
  template <class T>
  void scan(const T* v, std::size_t n, std::ptrdiff_t stride, matrix_scan& s) const {
    s.ints = merge(s.ints, scan_int_magnitudes(v, n, stride));
  }
  int32_t choose(ctx& c, matrix_scan& s, element_type) {
    f = get_formati(s.ints.maxv, s.ints.neg, c.w.iwmin, 2);
    return f.w;
  }
  template <class T>
  char* put(char* out, const T* v, std::ptrdiff_t stride, int32_t n, const matrix_scan&) const {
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
  template <class T>
  void scan(const T* v, std::size_t n, std::ptrdiff_t stride, matrix_scan& s) const {
    s.re = merge(s.re, scan_magnitudes(v, n, stride, false));
  }
  int32_t choose(ctx& c, matrix_scan& s, element_type t) {
    no_nonzero_as_5000(s.re);
    f = get_format(s.re.rmax, s.re.rmin, s.re.neg, c.w.iwmin, kdf_for(c, t));
    return std::max(f.w, 0) + 1;
  }
  template <class T>
  char* put(char* out, const T* v, std::ptrdiff_t stride, int32_t n, const matrix_scan& s) const {
    return out + put_real_run(out, f, 1, v, stride, n, s.re.got0);
  }
};

struct complex_values {
  field f1{}, f2{};
  template <class T>
  void scan(const std::complex<T>* v, std::size_t n, std::ptrdiff_t stride, matrix_scan& s) const {
    const auto* parts = reinterpret_cast<const T*>(v);
    s.re = merge(s.re, scan_magnitudes(parts, n, 2 * stride, false));
    s.im = merge(s.im, scan_magnitudes(parts + 1, n, 2 * stride, false));
  }
  int32_t choose(ctx& c, matrix_scan& s, element_type t) {
    no_nonzero_as_5000(s.re);  // the imaginary parts are left to the field choice
    const int32_t kd = kdf_for(c, t);
    f1 = get_format(s.re.rmax, s.re.rmin, s.re.neg, c.w.iwmin, kd);
    f2 = get_format(s.im.rmax, s.im.rmin, s.im.neg, c.w.iwmin, kd);
    return std::max(f1.w, 0) + std::max(f2.w, 0) + 4;
  }
  template <class T>
  char* put(char* out, const std::complex<T>* v, std::ptrdiff_t stride, int32_t n, const matrix_scan& s) const {
    return out + put_complex_run(out, f1, f2, v, stride, n, s.re.got0, s.im.got0);
  }
};

// Scans every element of a matrix.  Elements that fill a contiguous block
// (stored by columns or by rows, an axis reversed or not) are scanned as
// one run; otherwise the matrix is scanned line by line along its axis of
// the shorter step.
template <class T, class Values>
void scan_matrix(const typed_matrix<T>& m, const Values& values, matrix_scan& s) {
  if (m.rows == 0 || m.cols == 0) return;
  const std::ptrdiff_t ars = m.rs < 0 ? -m.rs : m.rs, acs = m.cs < 0 ? -m.cs : m.cs;
  const std::size_t count = static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols);
  const bool by_cols = (ars == 1 || m.rows == 1) && (acs == m.rows || m.cols == 1);
  const bool by_rows = (acs == 1 || m.cols == 1) && (ars == m.cols || m.rows == 1);
  if (by_cols || by_rows) {
    const T* low = m.at(m.rs < 0 ? m.rows - 1 : 0, m.cs < 0 ? m.cols - 1 : 0);
    values.scan(low, count, 1, s);
    return;
  }
  if (ars <= acs) {
    for (int32_t j = 0; j < m.cols; ++j) values.scan(m.at(0, j), static_cast<std::size_t>(m.rows), m.rs, s);
  } else {
    for (int32_t i = 0; i < m.rows; ++i) values.scan(m.at(i, 0), static_cast<std::size_t>(m.cols), m.cs, s);
  }
}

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
void process_matrix(ctx& c, typed_matrix<T> m, element_type type, Values values) {
  iwmin_guard guard{c.w};

  // Scan.  A matrix with no element needs no storage and keeps its extents
  // (a matrix without rows still has its headings); one with elements but
  // no storage is read as empty.
  m.rows = std::max(m.rows, 0);
  m.cols = std::max(m.cols, 0);
  if (m.data == nullptr && m.rows > 0 && m.cols > 0) m.rows = m.cols = 0;
  const int32_t nrows = m.rows, ncols = m.cols;
  matrix_scan s;
  scan_matrix(m, values, s);

  // Transposition and the label options.
  const detail::matrix_read opts = detail::read_matrix(c.w.rd);
  if (opts.p) tably_error(c, opts.p);
  const bool trans = opts.trans;
  const int32_t bndm1 = trans ? ncols : nrows;  // printed rows
  const int32_t bndm2 = trans ? nrows : ncols;  // printed columns

  // Labels.
  axis_labels cols, rows;
  set_labels(cols, opts.cols, true);
  set_labels(rows, opts.rows, false);
  layout_labels(cols, bndm2, c.w.rd);
  layout_labels(rows, bndm1, c.w.rd);
  const int32_t krw1 = cols.krw, krw2 = rows.krw;
  c.w.iwmin = krw1 + 1;

  // Column width and value fields.
  const int32_t iw = values.choose(c, s, type);

  settle_pending(c, krw2);

  // Fit.  A line length at or above the buffer size lies outside the limits;
  // the lines are then kept within the buffer.
  const int32_t len = std::min(c.e.lenlin, lbufmax - 1);
  if (len < krw2 + iw) tably_error(c, 10, "", krw2 + iw, clamp_lenlin(c.e.lenlin));
  const int32_t n = (len - krw2) / iw;

  if (bndm2 == 0) {  // no columns: only the pending text, as a line
    if (c.w.nbuf > 0) write_buffer_line(c);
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
    char* p = line;
    int32_t corner = krw2 + 1;
    if (c0 == 1 && c.w.nbuf > 0) {
      std::memcpy(line, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
      p += c.w.nbuf;
      corner = std::max(corner - c.w.lbuf, int32_t{0});
    }
    std::memset(p, ' ', static_cast<std::size_t>(corner));
    p += corner;
    for (int32_t col = c0; col <= c1; ++col) {
      take_label_texts(c, cols);
      std::memset(p, ' ', static_cast<std::size_t>(lead));
      p += lead;
      p += put_label(cols, col, p);
      const int32_t after = iw - lead - krw1;
      std::memset(p, ' ', static_cast<std::size_t>(std::max(after, int32_t{0})));
      p += std::max(after, int32_t{0});
    }
    empty_buffer(c.w);  // the pending text is now part of the table
    out_line(c, line, static_cast<std::size_t>(p - line));

    // Row lines; the row texts start again in every block.
    rows.krm = rows.krm_first;
    for (int32_t r = 1; r <= bndm1; ++r) {
      take_label_texts(c, rows);
      p = line + put_label(rows, r, line);
      // Row r across the block: along a column of the array when
      // transposed, else across its columns.
      const T* first = trans ? m.at(c0 - 1, r - 1) : m.at(r - 1, c0 - 1);
      p = values.put(p, first, trans ? m.rs : m.cs, c1 - c0 + 1, s);
      out_line(c, line, static_cast<std::size_t>(p - line));
    }
  }
}

// The directive case around the matrix: the buffer is empty afterwards and
// no break position is set.  A matrix whose element type is not of its kind
// is reported as absent.
template <class With, class Values>
void matrix_directive(ctx& c, const matrix_ref& m, bool (*kind)(element_type), std::string_view atext, With with,
                      Values values) {
  if (!m.present() || !kind(m.type)) tably_error(c, 2, atext);
  with(m.type, m.data, [&](auto* p) { process_matrix(c, typed(m, p), m.type, values); });
  c.w.linebrk = no_break;
  empty_buffer(c.w);
}

}  // namespace

void dir_M(ctx& c) {
  matrix_directive(c, c.d.imat, is_int_type, "Mimat", [](element_type t, const void* p, auto f) { with_ints(t, p, f); },
                   int_values{});
}

void dir_A(ctx& c) {
  matrix_directive(c, c.d.rmat, is_real_type, "Armat",
                   [](element_type t, const void* p, auto f) { with_reals(t, p, f); }, real_values{});
}

void dir_ZA(ctx& c) {
  matrix_directive(c, c.d.zmat, is_complex_type, "Zzmat",
                   [](element_type t, const void* p, auto f) { with_complexes(t, p, f); }, complex_values{});
}

}  // namespace tably_d_m
