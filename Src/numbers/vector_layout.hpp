// Vectors with index labels: the scan and field choice for reals, the index
// labels with their "$O" start option, and the line layout shared by $V, $W
// and the complex vector $ZV.  $S uses the real scan for its value field.
#pragma once

#include <algorithm>
#include <complex>
#include <cstdint>

#include "engine/engine.hpp"

namespace tably_d_m {

// Index labels of a vector: label start s (index of the first element of
// the array), label width vlabsz including the colon, and the sign mode of
// negative starts ("+" for zero and positive indices).
struct vec_labels {
  int64_t s = 1;
  int32_t vlabsz = 2;
  bool sign_mode = false;
};

// Reads the "$O" option right after the directive letter (at ntext) and
// sizes the labels for an array of n elements.
vec_labels get_row_label(ctx& c, int64_t n);

// Writes the label of index `index` (vlabsz characters) into out.
int32_t put_label(char* out, const vec_labels& lab, int64_t index);

// The elements a vector directive shows: every element of [from, size), or
// a summary of them, the first and the last `edge`, when the record's
// max_items is positive and fewer than the elements, and they are more than
// 2 edge (edge is the record's edge_items, below 1 counted as 1).
struct vec_shown {
  int64_t from = 0, size = 0;
  int64_t edge = 0;  // 0: every element
};
vec_shown shown_of(const ctx& c, int64_t from, int64_t size);

// The scan of the elements shown, run as scan(first, count) over each run
// of them and merged: the format of a summary comes from what it shows.
template <class Result, class Scan>
Result scan_shown(const vec_shown& s, Scan scan) {
  if (s.edge == 0) return scan(s.from, std::max<int64_t>(s.size - s.from, 0));
  return merge(scan(s.from, s.edge), scan(s.size - s.edge, s.edge));
}

// The line of a summary that stands for the elements (rows) left out:
// "..." after `indent` blanks, both kept within the line length lenl.
void summary_line(ctx& c, int64_t indent, int64_t lenl);

// The real field chosen for the shown elements of the real array `x`: a
// fixed field of width 3 with no decimals when no element is nonzero, else
// get_format's field (with the digits of the array's type).  got0 is set
// when there are zeros and no negative value (magnitudes are printed then).
struct real_setup {
  field f{};
  bool got0 = false;
};
real_setup vec_setup(const ctx& c, const vector_ref& x, const vec_shown& shown);

// The elements of one vector and how each is written.  An element takes
// exactly w characters, its separating blank included.
struct vec_elems {
  enum class src : uint8_t { reals, ints, complexes };
  src kind = src::reals;
  vector_ref a;      // the array, of that kind
  field f1{}, f2{};  // the value field; f2 is the imaginary-part field
  bool got0 = false, got0i = false;
  int32_t w = 0;
};

// Formats `count` elements from element k (0-based index into the array)
// into out; returns the characters written (count * w, or fewer when a
// field is clamped to max_field).
int32_t put_elems(const vec_elems& el, int64_t k, int64_t count, char* out);

// Prints the elements after `cursor` to the end of the array (or their
// summary, shown_of): the first ones after the text in the buffer, the rest
// on labelled lines written straight to ounit.  The cursor ends at the end
// of the array; the buffer is empty afterwards.  `first_gap_int` lets an integer element stand in
// the alignment gap ($W only).
void vec_layout(ctx& c, const vec_elems& el, const vec_labels& lab, int32_t& cursor,
                bool first_gap_int);

}  // namespace tably_d_m
