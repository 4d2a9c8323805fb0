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

// What the scan of a matrix found.
struct matrix_scan {
  int64_t maxv = 0;  // integers: largest magnitude (2147483648 fits)
  double rmax = 0, rmin = huge_real;    // reals, or real parts
  double rmaxi = 0, rmini = huge_real;  // imaginary parts
  int32_t neg = 0, negi = 0;
  bool got0 = false, got0i = false;
};

// No branch on the sign, which a matrix of mixed signs would mispredict at
// every other element; a NaN takes part in nothing.
inline void classify(double x, double& rmax, double& rmin, int32_t& neg, bool& got0) {
  const double a = std::fabs(x);
  rmax = a > rmax ? a : rmax;
  rmin = a > 0 && a < rmin ? a : rmin;
  neg |= x < 0;
  got0 |= x == 0;
}

// A matrix with no element needs no storage and keeps its extents (a matrix
// without rows still has its headings); one with elements but no storage
// is read as empty.
template <class T>
int32_t extent(int32_t n, const matrix_view<T>& m) {
  if (n < 0) return 0;
  if (m.data == nullptr && m.rows > 0 && m.cols > 0) return 0;
  return n;
}

// One matrix kind: how its elements are scanned and how a value is written
// into its column.
struct int_values {
  field f{};
  void scan(int32_t v, matrix_scan& s) const {  // without branches, as classify
    const int64_t a = v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    s.maxv = a > s.maxv ? a : s.maxv;
    s.neg |= v < 0;
  }
  int32_t choose(ctx& c, matrix_scan& s) {
    f = get_formati(s.maxv, s.neg, c.w.iwmin, 2);
    return f.w;
  }
  char* put(char* out, int32_t v, const matrix_scan&) const { return out + put_int(out, f, v); }
};

struct real_values {
  field f{};
  void scan(double x, matrix_scan& s) const { classify(x, s.rmax, s.rmin, s.neg, s.got0); }
  int32_t choose(ctx& c, matrix_scan& s) {
    if (s.rmax < s.rmin) {  // no nonzero element
      s.rmax = 5000;
      s.rmin = 0;
    }
    f = get_format(s.rmax, s.rmin, s.neg, c.w.iwmin, c.e.kdf);
    return std::max(f.w, 0) + 1;
  }
  char* put(char* out, double x, const matrix_scan& s) const {
    *out++ = ' ';
    return out + put_real(out, f, s.got0 ? std::fabs(x) : x);
  }
};

struct complex_values {
  field f1{}, f2{};
  void scan(std::complex<double> z, matrix_scan& s) const {
    classify(z.real(), s.rmax, s.rmin, s.neg, s.got0);
    classify(z.imag(), s.rmaxi, s.rmini, s.negi, s.got0i);
  }
  int32_t choose(ctx& c, matrix_scan& s) {
    if (s.rmax < s.rmin) {
      s.rmax = 5000;
      s.rmin = 0;
    }
    f1 = get_format(s.rmax, s.rmin, s.neg, c.w.iwmin, c.e.kdf);
    f2 = get_format(s.rmaxi, s.rmini, s.negi, c.w.iwmin, c.e.kdf);
    return std::max(f1.w, 0) + std::max(f2.w, 0) + 4;
  }
  char* put(char* out, std::complex<double> z, const matrix_scan& s) const {
    *out++ = ' ';
    *out++ = '(';
    out += put_real(out, f1, s.got0 ? std::fabs(z.real()) : z.real());
    *out++ = ',';
    out += put_real(out, f2, s.got0i ? std::fabs(z.imag()) : z.imag());
    *out++ = ')';
    return out;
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
  const std::size_t count = static_cast<std::size_t>(nrows) * static_cast<std::size_t>(ncols);
  for (std::size_t k = 0; k < count; ++k) values.scan(m.data[k], s);
  if (s.neg) s.got0 = false;
  if (s.negi) s.got0i = false;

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
    std::memset(line, ' ', static_cast<std::size_t>(krw2 + 1));
    if (c0 == 1 && c.w.lbuf > 0) {  // the pending text is now part of the table
      std::memcpy(line, c.w.buf, static_cast<std::size_t>(c.w.lbuf));
      c.w.lbuf = 0;
    }
    char* p = line + krw2 + 1;
    for (int32_t col = c0; col <= c1; ++col) {
      take_label_texts(c, cols);
      std::memset(p, ' ', static_cast<std::size_t>(iw));
      put_label(cols, col, p + lead);
      p += iw;
    }
    out_line(c, line, static_cast<std::size_t>(p - line));

    // Row lines; the row texts start again in every block.
    rows.krm = rows.krm_first;
    for (int32_t r = 1; r <= bndm1; ++r) {
      take_label_texts(c, rows);
      p = line + put_label(rows, r, line);
      for (int32_t col = c0; col <= c1; ++col) p = values.put(p, trans ? m(col, r) : m(r, col), s);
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
