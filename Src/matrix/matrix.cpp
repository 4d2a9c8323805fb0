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
  char* put(char* out, const std::complex<T>* v, std::ptrdiff_t stride, int32_t n,
            const matrix_scan& s) const {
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
    for (int32_t j = 0; j < m.cols; ++j)
      values.scan(m.at(0, j), static_cast<std::size_t>(m.rows), m.rs, s);
  } else {
    for (int32_t i = 0; i < m.rows; ++i)
      values.scan(m.at(i, 0), static_cast<std::size_t>(m.cols), m.cs, s);
  }
}

// iwmin is 0 whenever no matrix is being printed, also after an input error.
struct iwmin_guard {
  work& w;
  ~iwmin_guard() { w.iwmin = 0; }
};

// The entries (rows or columns) an axis of a matrix shows: every one, or in
// a summary the first `edge`, one of "..." and the last `edge`.  Entries are
// counted from 0; the slots are the places of a printed axis.
struct axis_shown {
  int32_t n = 0;
  int32_t edge = 0;  // 0: every entry
  int32_t slots() const { return edge == 0 ? n : 2 * edge + 1; }
  // The entry at slot k, or -1 for the slot of "...".
  int32_t entry(int32_t k) const {
    return edge == 0 || k < edge ? k : k == edge ? -1 : n - 2 * edge - 1 + k;
  }
};

// The axes a matrix of rows x cols shows: a summary when the record's
// max_items is positive and below the number of elements, on every axis of
// more than 2 edge_items entries.
struct matrix_shown {
  axis_shown rows, cols;
  bool summary() const { return rows.edge != 0 || cols.edge != 0; }
};

matrix_shown shown_of(const ctx& c, int32_t rows, int32_t cols) {
  matrix_shown v{{rows, 0}, {cols, 0}};
  const int32_t edge = std::max(c.e.edge_items, int32_t{1});
  if (c.e.max_items > 0 && int64_t{rows} * cols > c.e.max_items) {
    if (rows > 2 * int64_t{edge}) v.rows.edge = edge;
    if (cols > 2 * int64_t{edge}) v.cols.edge = edge;
  }
  return v;
}

// The runs of consecutive entries an axis shows: [first, first + count).
template <class F>
void for_runs(const axis_shown& a, F f) {
  if (a.edge == 0) {
    f(0, a.n);
  } else {
    f(0, a.edge);
    f(a.n - a.edge, a.edge);
  }
}

// Scans the elements a summary shows, and only those: its format comes from
// what it shows.
template <class T, class Values>
void scan_shown(const typed_matrix<T>& m, const matrix_shown& sh, const Values& values,
                matrix_scan& s) {
  for_runs(sh.cols, [&](int32_t j0, int32_t nj) {
    for (int32_t j = j0; j < j0 + nj; ++j)
      for_runs(sh.rows, [&](int32_t i0, int32_t ni) {
        if (ni > 0) values.scan(m.at(i0, j), static_cast<std::size_t>(ni), m.rs, s);
      });
  });
}

// "..." right-justified in a cell of w characters (cut to w), on blanks.
void dots_cell(char* p, int32_t w) {
  std::memset(p, ' ', static_cast<std::size_t>(w));
  const int32_t k = std::min(w, 3);
  std::memcpy(p + w - k, "...", static_cast<std::size_t>(k));
}

// The label texts of the entries from `next` up to `entry` (not included)
// are passed over, so that every entry shown gets its own; `next` becomes
// the entry after `entry`.  Nothing to pass once the texts are used up.
void pass_label_texts(ctx& c, axis_labels& a, int32_t& next, int32_t entry) {
  for (; next < entry && a.krm != 0; ++next) take_next_label_texts(c, a);
  next = entry + 1;
}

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
  const matrix_shown shown = shown_of(c, nrows, ncols);
  matrix_scan s;
  if (shown.summary())
    scan_shown(m, shown, values, s);
  else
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
  // The printed axes: the rows and columns of the array, exchanged by $T.
  const axis_shown prow = trans ? shown.cols : shown.rows, pcol = trans ? shown.rows : shown.cols;
  const int32_t col_slots = pcol.slots(), row_slots = prow.slots();
  // The column of "..." is narrower: " ..." (within the width of a column).
  const int32_t dw = std::min(iw, 4);
  auto slot_width = [&](int32_t k) { return pcol.entry(k) < 0 ? dw : iw; };
  int32_t next_col = 0;  // the column whose label texts come next
  char line[row_cap];
  for (int32_t s0 = 0, s1 = 0; s0 < col_slots; s0 = s1) {
    // A block takes the slots that fit: n columns of a matrix shown whole.
    if (pcol.edge == 0) {
      s1 = std::min(s0 + n, col_slots);
    } else {
      for (int32_t used = 0; s1 < col_slots && used + slot_width(s1) <= len - krw2; ++s1)
        used += slot_width(s1);
    }

    // Heading line: the corner, then one centred heading per column.
    // The pending text opens the first one; it stays pending until the
    // line is written, so that a label text that runs past the end of the
    // text is reported with it.
    char* p = line;
    int32_t corner = krw2 + 1;
    if (s0 == 0 && c.w.nbuf > 0) {
      std::memcpy(line, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
      p += c.w.nbuf;
      corner = std::max(corner - c.w.lbuf, int32_t{0});
    }
    std::memset(p, ' ', static_cast<std::size_t>(corner));
    p += corner;
    for (int32_t k = s0; k < s1; ++k) {
      const int32_t col = pcol.entry(k);
      if (col < 0) {  // above the "..." of the rows, which start one place to the left
        std::memset(p, ' ', static_cast<std::size_t>(dw));
        std::memcpy(p, "...", static_cast<std::size_t>(std::min(dw, 3)));
        p += dw;
        continue;
      }
      if (pcol.edge != 0) pass_label_texts(c, cols, next_col, col);
      take_label_texts(c, cols);
      std::memset(p, ' ', static_cast<std::size_t>(lead));
      p += lead;
      p += put_label(cols, col + 1, p);
      const int32_t after = iw - lead - krw1;
      std::memset(p, ' ', static_cast<std::size_t>(std::max(after, int32_t{0})));
      p += std::max(after, int32_t{0});
    }
    empty_buffer(c.w);  // the pending text is now part of the table
    out_line(c, line, static_cast<std::size_t>(p - line));

    // Row lines; the row texts start again in every block.  Row r across
    // the block runs along a column of the array when transposed, else
    // across its columns.
    rows.krm = rows.krm_first;
    const std::ptrdiff_t step = trans ? m.rs : m.cs;
    if (!shown.summary()) {  // every row, the columns s0 .. s1 - 1
      for (int32_t r = 0; r < bndm1; ++r) {
        take_label_texts(c, rows);
        p = line + put_label(rows, r + 1, line);
        p = values.put(p, trans ? m.at(s0, r) : m.at(r, s0), step, s1 - s0, s);
        out_line(c, line, static_cast<std::size_t>(p - line));
      }
      continue;
    }
    int32_t next_row = 0;
    for (int32_t k = 0; k < row_slots; ++k) {
      const int32_t r = prow.entry(k);
      if (r < 0) {  // the row of "..."
        std::memset(line, ' ', static_cast<std::size_t>(krw2));
        std::memcpy(line, "...",
                    static_cast<std::size_t>(std::min(krw2, 3)));  // where the labels start
        p = line + krw2;
        for (int32_t j = s0; j < s1; ++j) {
          dots_cell(p, slot_width(j));
          p += slot_width(j);
        }
        out_line(c, line, static_cast<std::size_t>(p - line));
        continue;
      }
      if (prow.edge != 0) pass_label_texts(c, rows, next_row, r);
      take_label_texts(c, rows);
      p = line + put_label(rows, r + 1, line);
      // The runs of consecutive columns are written at once, the column of
      // "..." between them.
      for (int32_t k0 = s0; k0 < s1;) {
        const int32_t c0 = pcol.entry(k0);
        if (c0 < 0) {
          dots_cell(p, dw);
          p += dw;
          ++k0;
          continue;
        }
        int32_t k1 = k0 + 1;
        while (k1 < s1 && pcol.entry(k1) == c0 + (k1 - k0)) ++k1;
        p = values.put(p, trans ? m.at(c0, r) : m.at(r, c0), step, k1 - k0, s);
        k0 = k1;
      }
      out_line(c, line, static_cast<std::size_t>(p - line));
    }
  }
}

// The directive case around the matrix: the buffer is empty afterwards and
// no break position is set.  A matrix whose element type is not of its kind
// is reported as absent.
template <class With, class Values>
void matrix_directive(ctx& c, const matrix_ref& m, bool (*kind)(element_type),
                      std::string_view atext, With with, Values values) {
  if (!m.present() || !kind(m.type)) tably_error(c, 2, atext);
  with(m.type, m.data, [&](auto* p) { process_matrix(c, typed(m, p), m.type, values); });
  c.w.linebrk = no_break;
  empty_buffer(c.w);
}

}  // namespace

void dir_M(ctx& c) {
  matrix_directive(
      c, c.d.imat, is_int_type, "Mimat",
      [](element_type t, const void* p, auto f) { with_ints(t, p, f); }, int_values{});
}

void dir_A(ctx& c) {
  matrix_directive(
      c, c.d.rmat, is_real_type, "Armat",
      [](element_type t, const void* p, auto f) { with_reals(t, p, f); }, real_values{});
}

void dir_ZA(ctx& c) {
  matrix_directive(
      c, c.d.zmat, is_complex_type, "Zzmat",
      [](element_type t, const void* p, auto f) { with_complexes(t, p, f); }, complex_values{});
}

}  // namespace tably_d_m
