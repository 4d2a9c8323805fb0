// Matrix labels: the label settings of one axis (columns or rows) from the
// "$O" options that follow a matrix directive (read by the text reader),
// taking the label texts from the directive text before each label, and
// writing a label.
#pragma once

#include <cstdint>

#include "engine/engine.hpp"

namespace tably_d_m {

inline constexpr int32_t max_label_text =
    detail::max_label_text;  // widest prefix, suffix or text label

// The label settings and template of one axis.  kr1 is the number of
// characters of the prefix (-1 for text labels, which carry no index), kr2
// that of the suffix (of the label, for text labels), krm the text position
// just before the next label text (0 when none is left), iadjust the index
// offset.  The prefix and the suffix each take as many columns as the
// widest of their texts (pw and sw: kr1 and kr2 for ASCII texts), so that
// every label of the axis has the same width on the line.
struct axis_labels {
  int32_t kr1 = 4;
  int32_t kr2 = 0;
  int32_t krm = 0;
  int64_t iadjust = 0;
  int32_t krm_first = 0;  // krm as the options left it (the rows restart there)
  // Template, fixed once per matrix by layout_labels.
  int32_t krw = 0;         // columns of the whole label
  int32_t index_w = 0;     // index field width W (0 for text labels)
  int32_t pw = 0, sw = 0;  // columns of the prefix and of the suffix
  bool plus = false;       // non-negative indices carry "+"
  // The texts taken last: their bytes (up to four for each character) and
  // columns.
  char prefix[4 * max_label_text] = {};
  char suffix[4 * max_label_text] = {};
  int32_t prefix_n = 0, suffix_n = 0;
  int32_t prefix_w = 0, suffix_w = 0;
};

// The longest a label can be: its texts, their padding and the index.
inline constexpr int32_t max_label_bytes = 4 * 4 * max_label_text + 32;

// The settings of an axis as its options (read by the reader) give them;
// the prefix of the default labels is "Col " (columns) or "Row " (rows).
void set_labels(axis_labels& a, const detail::axis_spec& spec, bool columns);

// Fixes the label width and index field for an axis of `count` labels,
// measuring the label texts of the directive text that they will take.
void layout_labels(axis_labels& a, int32_t count, const detail::reader& rd);

// Takes the next label texts of the axis, if any are left, before a label is
// written.  Reports a text running past the end of the directive text.
void take_next_label_texts(ctx& c, axis_labels& a);
inline void take_label_texts(ctx& c, axis_labels& a) {
  if (a.krm != 0) take_next_label_texts(c, a);  // most labels take none: no call
}

// Writes the label of the k-th column (row), k counted from 1, into out
// (room for max_label_bytes) and returns its bytes; it takes a.krw columns.
int32_t put_label(const axis_labels& a, int32_t k, char* out);

}  // namespace tably_d_m
