// $V and $W: the rest of rdat or idat as a vector with index labels, and the
// layout they share with the complex vector $ZV.
//
// Lines are built in a fixed local array and written straight from the
// values: each element is formatted once, no element is staged anywhere
// else, and nothing is allocated.  The number of elements on a line is
// limited only by the line length (a line never passes the 250-character
// buffer), so integer vectors of width 2 on long lines simply get more than
// 99 elements per line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numbers/vector_layout.hpp"

namespace tably_d_m {

namespace {

// Characters of v as a minimal integer.
int32_t min_int_len(int_value v) { return (v.neg ? 1 : 0) + digit_count(v.mag); }

}  // namespace

vec_labels get_row_label(ctx& c, int64_t n) {
  vec_labels lab;
  lab.s = detail::read_vector_start(c.w.rd);
  const int64_t j = std::max(lab.s < 0 ? -lab.s : lab.s, lab.s + n - 1);
  lab.vlabsz = 1 + digit_count(static_cast<uint64_t>(j));  // j is not negative
  if (lab.s < 0) {
    ++lab.vlabsz;
    lab.sign_mode = true;
  }
  return lab;
}

int32_t put_label(char* out, const vec_labels& lab, int64_t index) {
  const int32_t width = lab.vlabsz - 1;
  int32_t pos = width;
  uint64_t a = index < 0 ? static_cast<uint64_t>(-index) : static_cast<uint64_t>(index);
  do {
    out[--pos] = static_cast<char>('0' + a % 10);
    a /= 10;
  } while (a != 0 && pos > 0);
  if (pos > 0 && (index < 0 || lab.sign_mode)) out[--pos] = index < 0 ? '-' : '+';
  while (pos > 0) out[--pos] = ' ';
  out[width] = ':';
  return lab.vlabsz;
}

real_setup vec_setup(const ctx& c, const vector_ref& x, const vec_shown& shown) {
  const magnitudes g = scan_shown<magnitudes>(shown, [&](int64_t from, int64_t n) {
    return with_reals(x.type, x.data, [&](auto* p) {
      return scan_magnitudes(p + from * x.stride, static_cast<std::size_t>(n), x.stride, false);
    });
  });
  real_setup s;
  s.got0 = g.got0;
  if (g.rmax == 0)
    s.f = field{fkind::fixed, 3, 0, 0};
  else
    s.f = get_format(g.rmax, g.rmin, g.neg, c.w.iwmin, kdf_for(c, x.type));
  return s;
}

int32_t put_elems(const vec_elems& el, int64_t k, int64_t count, char* out) {
  const vector_ref& a = el.a;
  const auto n = static_cast<int32_t>(count);
  switch (el.kind) {
    case vec_elems::src::reals:
      return with_reals(a.type, a.data, [&](auto* p) {
        return put_real_run(out, el.f1, 1, p + k * a.stride, a.stride, n, el.got0);
      });
    case vec_elems::src::ints:
      return with_ints(a.type, a.data, [&](auto* p) {
        return put_int_run(out, el.f1, 0, p + k * a.stride, a.stride, n);
      });
    case vec_elems::src::complexes:
      return with_complexes(a.type, a.data, [&](auto* p) {
        return put_complex_run(out, el.f1, el.f2, p + k * a.stride, a.stride, n, el.got0, el.got0i);
      });
  }
  return 0;
}

vec_shown shown_of(const ctx& c, int64_t from, int64_t size) {
  vec_shown v{from, size, 0};
  const int64_t left = size - from;
  const int64_t edge = std::max(c.e.edge_items, int32_t{1});
  if (c.e.max_items > 0 && left > c.e.max_items && left > 2 * edge) v.edge = edge;
  return v;
}

namespace {

// The first line of the elements [cursor, end): after the text already in
// the buffer, aligned with the column grid of the labelled lines.
void first_line(ctx& c, const vec_elems& el, const vec_labels& lab, int32_t& cursor, int64_t end,
                bool first_gap_int, int64_t lenl, int64_t w, char* line) {
  int64_t b = c.w.lbuf;
  int64_t n = b == 0 ? 0 : end - cursor;
  if (n * w > lenl - b) {
    int64_t k = lab.vlabsz;
    while (k < b) k += w;
    bool gap_done = false;
    // An element whose end would pass the line length starts the labelled
    // lines instead, and the padding stops at the line length.
    if (first_gap_int && k <= lenl) {
      const int_value v = int_at(el.a, cursor);
      const int64_t j = k - min_int_len(v);
      if (b < j) {
        append_blanks(c, static_cast<int32_t>(j - b));
        append_min_int(c, v);
        ++cursor;
        gap_done = true;
      }
    }
    if (!gap_done && b < std::min(k, lenl))
      append_blanks(c, static_cast<int32_t>(std::min(k, lenl) - b));
    n = std::max<int64_t>(0, (lenl - k) / w);
  }
  n = std::min(n, end - cursor);
  if (n > 0) {
    const int32_t len = put_elems(el, cursor, n, line);
    append(c, std::string_view(line, static_cast<std::size_t>(len)));
  }
  if (c.w.nbuf > 0) write_buffer_line(c);
  cursor += static_cast<int32_t>(n);
}

// Labelled lines for the elements [cursor, end), written straight to the
// output unit; each label is the array index of its first element.
void labelled_lines(ctx& c, const vec_elems& el, const vec_labels& lab, int32_t& cursor,
                    int64_t end, int64_t lenl, int64_t w, char* line) {
  while (cursor < end) {
    const int64_t per_line = (lenl - lab.vlabsz) / w;
    if (per_line < 1) tably_error(c, 10, "", lab.vlabsz + w, clamp_lenlin(c.e.lenlin));
    const int64_t cnt = std::min(per_line, end - cursor);
    int32_t len = put_label(line, lab, cursor + lab.s);
    len += put_elems(el, cursor, cnt, line + len);
    out_line(c, line, static_cast<std::size_t>(len));
    cursor += static_cast<int32_t>(cnt);
  }
}

}  // namespace

void summary_line(ctx& c, int64_t indent, int64_t lenl) {
  char line[lbufmax + 8];
  const int64_t lead = std::clamp<int64_t>(indent, 0, std::max<int64_t>(lenl - 3, 0));
  std::memset(line, ' ', static_cast<std::size_t>(lead));
  std::memcpy(line + lead, "...", 3);
  out_line(c, line,
           static_cast<std::size_t>(std::min<int64_t>(lead + 3, std::max<int64_t>(lenl, 1))));
}

void vec_layout(ctx& c, const vec_elems& el, const vec_labels& lab, int32_t& cursor,
                bool first_gap_int) {
  const int64_t size = std::max<int32_t>(el.a.size, 0);
  if (cursor < 0 || cursor > size) cursor = static_cast<int32_t>(size);  // never index outside
  if (size - cursor < 1) {
    append(c, "Vector is empty.");
    write_buffer_line(c);
    return;
  }
  // A line holds at most what the buffer holds, whatever lenlin says.
  const int64_t lenl = std::min<int64_t>(c.e.lenlin, lbufmax);
  const int64_t w = std::max<int32_t>(el.w, 1);
  char line[lbufmax + 8];
  const vec_shown shown = shown_of(c, cursor, size);
  if (shown.edge == 0) {
    first_line(c, el, lab, cursor, size, first_gap_int, lenl, w, line);
    labelled_lines(c, el, lab, cursor, size, lenl, w, line);
    return;
  }
  // A summary: the first edge elements as ever, the line of dots where a
  // labelled line's first element starts, the last edge elements labelled
  // with their own index.  Every element is consumed.
  const int64_t head_end = cursor + shown.edge;
  first_line(c, el, lab, cursor, head_end, first_gap_int, lenl, w, line);
  labelled_lines(c, el, lab, cursor, head_end, lenl, w, line);
  summary_line(c, lab.vlabsz, lenl);
  cursor = static_cast<int32_t>(size - shown.edge);
  labelled_lines(c, el, lab, cursor, size, lenl, w, line);
}

void dir_V(ctx& c) {
  const vector_ref& r = arrchk(c, data_array::rdat);
  const vec_labels lab = get_row_label(c, r.size);
  const real_setup s =
      vec_setup(c, r, shown_of(c, std::clamp<int64_t>(c.w.nrdat, 0, r.size), r.size));
  vec_elems el;
  el.kind = vec_elems::src::reals;
  el.a = r;
  el.f1 = s.f;
  el.got0 = s.got0;
  el.w = s.f.w + 1;
  vec_layout(c, el, lab, c.w.nrdat, false);
}

void dir_W(ctx& c) {
  const vector_ref& d = arrchk(c, data_array::idat);
  const vec_labels lab = get_row_label(c, d.size);
  const vec_shown shown = shown_of(c, std::clamp<int64_t>(c.w.nidat, 0, d.size), d.size);
  const int_magnitudes g = scan_shown<int_magnitudes>(shown, [&](int64_t from, int64_t n) {
    return with_ints(d.type, d.data, [&](auto* p) {
      return scan_int_magnitudes(p + from * d.stride, static_cast<std::size_t>(n), d.stride);
    });
  });
  vec_elems el;
  el.kind = vec_elems::src::ints;
  el.a = d;
  el.f1 = get_formati(g.maxv, g.neg, c.w.iwmin, 2);
  el.w = el.f1.w;
  vec_layout(c, el, lab, c.w.nidat, true);
}

}  // namespace tably_d_m
