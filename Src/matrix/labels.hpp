// Matrix labels: the label settings of one axis (columns or rows), reading
// the "$O" options that follow a matrix directive, taking the label texts
// from the directive text before each label, and writing a label.
#pragma once

#include <cstdint>

#include "engine/engine.hpp"

namespace tably_d_m {

inline constexpr int32_t max_label_text = 9;  // widest prefix, suffix or text label

// The label settings and template of one axis.  kr1 is the prefix width (-1
// for text labels, which carry no index), kr2 the suffix width (the label
// width for text labels), krm the text position just before the next label
// text (0 when none is left), iadjust the index offset.
struct axis_labels {
  int32_t kr1 = 4;
  int32_t kr2 = 0;
  int32_t krm = 0;
  int64_t iadjust = 0;
  int32_t krm_first = 0;  // krm as the options left it (the rows restart there)
  // Template, fixed once per matrix by layout_labels.
  int32_t krw = 0;        // width of the whole label
  int32_t index_w = 0;    // index field width W (0 for text labels)
  bool plus = false;      // non-negative indices carry "+"
  char prefix[max_label_text] = {};
  char suffix[max_label_text] = {};
};

// Default labels: "Col " (columns) or "Row " (rows) followed by the index,
// counting from 1.
void reset_labels(axis_labels& a, bool columns);

// Reads the options of both axes that may follow the directive at c.w.ntext
// (the last character of the directive, or the "T" of "$T").  Options that
// are not there leave the defaults and consume nothing.  Reports the option
// errors (input error 1) itself.
void read_matrix_options(ctx& c, axis_labels& cols, axis_labels& rows);

// Fixes the label width and index field for an axis of `count` labels.
void layout_labels(axis_labels& a, int32_t count);

// Takes the next label texts of the axis, if any are left, before a label is
// written.  Reports a text running past the end of the directive text.
void take_label_texts(ctx& c, axis_labels& a);

// Writes the label of the k-th column (row), k counted from 1, into out
// (room for a.krw characters) and returns a.krw.
int32_t put_label(const axis_labels& a, int32_t k, char* out);

}  // namespace tably_d_m
