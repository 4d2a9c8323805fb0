// Tables with column headings.  A heading call ($H at the start of a line)
// fixes the width of every column; each later call is one row.  When the
// columns do not fit the line, the table is split into up to six sections,
// each repeating the label column tbrk(1).  tbrk(s + 1) is the width of the
// lines of section s (0: no such section).  Section 1 of the heading and of
// every row is printed at once; the later sections wait in the record's
// scratch store (store.cpp) and are printed block after block when the
// table ends.
//
// A field that does not fit the room left in a section moves to the next
// section; the table's last section takes whatever a row prints past its
// break, so nothing a row prints is lost.
//
// Each line in the store carries its section.  The heading's lines come
// first, then one group per row, each opened by a group record.  Reading the
// groups back aligns the blocks by row even when a row stops short of a
// section (its missing line is printed blank).
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/store.hpp"
#include "engine/utf8.hpp"

namespace tably_d_m {

namespace {

constexpr int32_t max_sections = 6;

int32_t& tbrk(ctx& c, int32_t i) { return c.e.tbrk[i - 1]; }

// ---- Scratch store.

// The record owns the store its sunit names.  A copy of a record made in the
// middle of a table holds the original's number but not its store.
bool has_store(const ctx& c) { return c.e.sunit != 0 && owns_store(c.e.sunit, &c.e); }

// Claims a store for the record unless it has one of its own (a copy gets
// its own from here on: the rows before the copy belong to the original);
// false when none can be had.
bool try_open_store(ctx& c) {
  if (has_store(c)) return true;
  c.e.sunit = claim_store(&c.e);
  return c.e.sunit != 0;
}

void open_store(ctx& c) {
  if (!try_open_store(c)) tably_error(c, 1, msg::t_no_store);
}

// Gives the store back; nothing more goes to it.
void drop_store(ctx& c) {
  c.w.to_store = false;
  if (c.e.sunit == 0) return;
  release_store(c.e.sunit, &c.e);  // a copy's number is not its store: left alone
  c.e.sunit = 0;
}

// A line of `text` filled out with blanks to `width` columns, in `line`
// (room for nbufmax + lbufmax characters); returns its length.
constexpr std::size_t filled_room = nbufmax + lbufmax + 8;
std::size_t fill_line(char* line, std::string_view text, int32_t width) {
  text = text.substr(0, std::min<std::size_t>(text.size(), nbufmax));
  const int32_t pad = std::max(width - utf8::width(text), int32_t{0});
  if (!text.empty()) std::memcpy(line, text.data(), text.size());
  std::memset(line + text.size(), ' ', static_cast<std::size_t>(pad));
  return text.size() + static_cast<std::size_t>(pad);
}

// A held-back line on munit, filled out with blanks to its section's width.
void print_held_line(ctx& c, std::string_view text, int32_t width) {
  char line[filled_room];
  write_line(c.e.munit, line, fill_line(line, text, width));
}

// Prints held-back section `sec` (2 to 6) of the heading and of every row as
// one block on munit, each line at least tbrk(sec + 1) characters wide.  A
// group without a line of that section gets a blank line.  A store without
// any line of the heading (a copy's store, which starts with the copy's
// first row) shows no heading.
void print_block(ctx& c, int32_t sec) {
  const int32_t width = tbrk(c, sec + 1);
  bool printed = false;
  bool in_heading = true, heading_held = false;
  auto end_group = [&] {
    if (!printed && (heading_held || !in_heading)) print_held_line(c, {}, width);
    printed = false;
    in_heading = false;
  };
  store_reader r = read_store(c.e.sunit, &c.e);
  store_record rec;
  while (r.next(rec)) {
    if (rec.sec == 0) {
      end_group();
      continue;
    }
    if (in_heading) heading_held = true;
    if (rec.sec == sec) {
      print_held_line(c, rec.text, width);
      printed = true;
    }
  }
  end_group();
}

// ---- Heading columns.

// Lays out the heading text collected after lbufh in the hlen positions of
// the column (step 1 of col_head).  Returns false when the text is empty,
// which ends the heading.
bool lay_out_column(ctx& c) {
  work& w = c.w;
  // A line written in the middle of the heading ($N) took the column's
  // start with it: the column then has no text.
  if (w.lbuf < w.lbufh || w.nbuf < w.nbufh || w.nbufh < 0) {
    w.lbufh = w.lbuf;
    w.nbufh = w.nbuf;
  }
  const int32_t k = w.lbuf - w.lbufh;  // the text's display width
  const int32_t bytes = w.nbuf - w.nbufh;
  const detail::column_verdict v = detail::check_column(w.rd, k, w.hlen, w.hj);
  if (v.p) tably_error(c, v.p);
  if (v.ends) return false;
  const int32_t lead = w.hj == "C" ? (w.hlen - k + 1) / 2 : (w.hj == "R" ? w.hlen - k : 0);
  // A column that cannot fit the buffer cannot fit any section either.
  if (static_cast<int64_t>(w.lbufh) + w.hlen > lbufmax ||
      static_cast<int64_t>(w.nbuf) + w.hlen - k > nbufmax) {
    if (w.itb == 1) tably_error(c, 1, msg::t_two_columns);
    tably_error(c, 1, msg::t_too_wide);
  }
  char* col = w.buf + w.nbufh;
  std::memmove(col + lead, col, static_cast<std::size_t>(bytes));
  std::memset(col, ' ', static_cast<std::size_t>(lead));
  std::memset(col + lead + bytes, ' ', static_cast<std::size_t>(w.hlen - lead - k));
  w.lbuf = w.lbufh + w.hlen;
  w.nbuf = w.nbufh + bytes + w.hlen - k;
  w.lbufh = w.lbuf;
  w.nbufh = w.nbuf;
  if (w.itb == 1) {  // the label column
    tbrk(c, 1) = w.lbuf;
    w.itb = 2;
  }
  return true;
}

void set_brk_lines(ctx& c) { c.e.brk_lines = c.w.itb > 2 ? c.w.itb - 2 : 0; }

// col_head: lays out the column whose text has been collected (when a
// column is open) and reads the next column spec.
void col_head(ctx& c) {
  work& w = c.w;
  if (c.e.lentry == -3 && !lay_out_column(c)) return;
  if (w.lbuf <= c.e.lenlin) {  // the column fits the current section
    tbrk(c, w.itb) = w.lbuf;
    set_brk_lines(c);
  }
  c.e.lentry = -3;

  // The next spec runs up to the next special character.
  const detail::column_read spec = detail::read_column_spec(w.rd, w.csh, w.lentxth);
  switch (spec.k) {
    case detail::column_read::kind::column:
      w.hlen = detail::column_width(spec.width, c.e.kdf);
      w.hj = spec.hj;
      return;
    case detail::column_read::kind::complete:  // the special character ends the text
      while (w.lbuf > c.e.lenlin) bufout_table(c);
      w.lbufh = w.lbuf;
      w.nbufh = w.nbuf;
      tbrk(c, w.itb) = w.lbuf;
      set_brk_lines(c);
      w.rd.ntext = w.rd.lentxt;
      return;
    case detail::column_read::kind::bad: tably_error(c, spec.p);
  }
}

// A row in the last section the table prints: it takes whatever the row
// prints past its break.
bool in_last_section(const ctx& c) {
  return c.e.lentry == -1 && c.w.itb >= std::min(c.e.brk_lines + 2, max_sections + 1);
}

// bufout in a row's last section.  The line runs on past the section's
// break to the end of the buffer: the first call only lifts the line length
// to the buffer's, so that fields and text keep being added to the line.
// Later calls (a full buffer, a field that cannot fit what is left of it)
// write the line, and the rest of the row continues at the start of the
// next line of the same block.
void run_on(ctx& c) {
  if (c.e.lenlin < lbufmax - 1) {
    c.e.lenlin = lbufmax - 1;
    return;
  }
  out_line(c, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
  empty_buffer(c.w);
}

// The last part of a row, written where done would write it.  A row that
// ends in its first section opens its (empty) group in the store, so that
// its held-back lines are printed blank.
void end_row(ctx& c) {
  work& w = c.w;
  if (w.nbuf == 0) return;
  if (c.e.lentry == -1 && w.itb == 2 && c.e.brk_lines > 0 && try_open_store(c))
    store_group(c.e.sunit, &c.e);
  write_buffer_line(c);
}

// Emits the rest of the current row section by section, without ever
// raising an input error: used when the table ends.
void flush_row(ctx& c) {
  work& w = c.w;
  while (w.itb >= 2 && w.lbuf > tbrk(c, w.itb) && !in_last_section(c)) {
    if (!try_open_store(c)) break;  // no store to be had: the rest is one line
    bufout_table(c);
  }
  end_row(c);
}

}  // namespace

// $H at the start of a line outside tables.
void heading_start(ctx& c) {
  work& w = c.w;
  // A heading inside an open error message would overwrite the message's
  // levels in tbrk and its state: there $H does nothing.
  if (c.e.lentry >= 2) return;
  const detail::heading_read h = detail::begin_heading(w.rd);
  if (!h.started) return;  // too short to be a heading: the call ends
  drop_store(c);           // every table starts with an empty store
  c.e.lentry = -2;
  w.itb = 1;
  w.csh = h.csh;
  w.lentxth = w.rd.lentxt;
  w.lbufh = w.lbuf;
  w.nbufh = w.nbuf;
  for (int32_t& b : c.e.tbrk) b = 0;
  c.e.brk_lines = 0;
  col_head(c);
}

void heading_column_end(ctx& c) {
  work& w = c.w;
  const auto n = static_cast<int32_t>(w.csh.size());
  if (w.nbuf - w.nbufh >= n && held(w).ends_with(w.csh)) {
    w.nbuf -= n;
    w.lbuf -= utf8::width(w.csh);
  }
  col_head(c);
}

void heading_Y(ctx& c) {
  work& w = c.w;
  if (w.rd.take(w.csh)) {
    w.ntextr = w.rd.ntext;
    col_head(c);
  }
}

void heading_y(ctx& c) {
  work& w = c.w;
  if (w.numr > INT32_MIN) --w.numr;  // the most negative count gives the columns once
  if (w.numr >= 1)
    w.rd.ntext = w.ntextr;  // the repeated column once more
  else
    w.rd.take(w.csh);
  col_head(c);
}

// bufout while a table is open: emits one section of the heading or row.
void bufout_table(ctx& c) {
  work& w = c.w;
  if (w.itb == 1) tably_error(c, 1, msg::t_two_columns);
  if (in_last_section(c)) {
    run_on(c);
    return;
  }
  const int32_t brk = tbrk(c, w.itb);
  if (brk == 0) tably_error(c, 1, msg::t_too_wide);
  // A section emitted before its break is reached (a caller making room)
  // is filled out with blanks, so the row's columns stay in place.
  if (w.lbuf < brk) append_blanks(c, brk - w.lbuf);
  const int32_t lab = tbrk(c, 1);
  const bool one_byte_a_column = w.nbuf == w.lbuf;
  // The section: the characters that end by its break.  One that the break
  // would split goes whole to the next section, and the section's line is
  // filled out to the break; but one that starts the section (right after
  // the label column) stays whole on this line.
  utf8::span cut{static_cast<std::size_t>(brk), brk};
  if (!one_byte_a_column) {
    cut = utf8::columns(held(w), brk);
    if (cut.cols <= lab && cut.bytes < static_cast<std::size_t>(w.nbuf))
      cut = utf8::columns(held(w), cut.cols + utf8::char_at(held(w), cut.bytes).width());
  }
  if (cut.cols < brk) {
    char line[filled_room];
    out_line(c, line, fill_line(line, held(w).substr(0, cut.bytes), brk));
  } else {
    out_line(c, w.buf, cut.bytes);
  }
  // The label column repeated in the next sections ends before a character
  // it would split, and is filled out with blanks.
  const utf8::span lab_text = one_byte_a_column ? utf8::span{static_cast<std::size_t>(lab), lab}
                                                : utf8::columns(held(w), lab);
  const auto label_bytes = static_cast<int32_t>(lab_text.bytes) + (lab - lab_text.cols);
  if (lab_text.cols < lab)
    std::memset(w.buf + lab_text.bytes, ' ', static_cast<std::size_t>(lab - lab_text.cols));
  const auto cut_bytes = static_cast<int32_t>(cut.bytes);
  std::memmove(w.buf + label_bytes, w.buf + cut_bytes,
               static_cast<std::size_t>(w.nbuf - cut_bytes));
  const int32_t shift = cut.cols - lab;
  w.lbuf -= shift;
  w.nbuf -= cut_bytes - label_bytes;
  // A column whose start went out with the section (a directive of the
  // heading wrote lines of its own) starts again at the buffer's start.
  if (w.lbufh >= cut.cols && w.nbufh >= cut_bytes) {
    w.lbufh -= shift;
    w.nbufh -= cut_bytes - label_bytes;
  } else {
    w.lbufh = std::max(w.lbufh - shift, int32_t{0});
    w.nbufh = static_cast<int32_t>(utf8::columns(held(w), w.lbufh).bytes);
  }
  ++w.itb;
  if (w.itb > max_sections + 1) tably_error(c, 1, msg::t_too_long);
  if (c.e.lentry == -1) {
    c.e.lenlin = tbrk(c, w.itb);
  } else if (w.lbufh > tbrk(c, 1) && w.lbufh <= c.e.lenlin) {
    // Heading: the columns moved into the new section fit it.
    tbrk(c, w.itb) = w.lbufh;
    set_brk_lines(c);
  }
  if (!w.to_store) {
    open_store(c);
    w.to_store = true;
    if (c.e.lentry == -1 && w.itb == 3 && c.e.brk_lines > 0)
      store_group(c.e.sunit, &c.e);  // this row's group
  }
}

// done while a table is open.
void done_table(ctx& c) { end_row(c); }

// Ends the table: the rest of the current row, then every held-back section
// as one block on munit.  A heading cut short by an input error has no
// complete sections to show: what it collected stays in the buffer for the
// report.  lentry is left to the caller.
void finish_table(ctx& c) {
  if (c.e.lentry < -1) {
    c.e.brk_lines = 0;
    drop_store(c);
    return;
  }
  flush_row(c);
  if (c.e.brk_lines > 0 && has_store(c))
    for (int32_t sec = 2; sec <= c.e.brk_lines + 1; ++sec) print_block(c, sec);
  c.e.brk_lines = 0;
  drop_store(c);
}

}  // namespace tably_d_m
