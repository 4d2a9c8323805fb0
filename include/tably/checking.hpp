// tably: checking a text before it runs.
//
// The check follows a text as the engine's scan does, with the reading
// steps of reading.hpp, but without data: it keeps only what the text
// itself decides (the user formats set so far, whether the line buffer is
// surely empty or surely not, an open error message, a heading being read,
// the digits setting once $D has set it).  It reports the first input error
// the engine reports for the text whatever its data, in a call made with
// no table or message open, assuming the call gets past every place where a
// data or record error might end it (as the text alone cannot tell).  The
// text is checked up to $B, parts that $K might drop included, and each
// $Y...$y section once.
//
// Included by tably.hpp; its names live in tably_d_m::detail and are not
// part of the library's interface.
#pragma once

#include "tably/reading.hpp"

namespace tably_d_m::detail {

// What a check is told where the engine's report depends on more than the
// text: at `position` the engine may report the error whose text is
// `errtxt` (maybe), and from `position` on the check cannot tell what the
// engine does and stops (undecided).
struct no_notes {
  constexpr void maybe(int32_t, std::string_view) {}
  constexpr void undecided(int32_t) {}
};

// What the text alone tells about the line buffer.
enum class fill : uint8_t { empty, chars, unknown };

inline constexpr int32_t buffer_size = 250;

template <class Notes>
struct walk {
  reader rd;
  Notes& notes;
  problem found{};
  bool stopped = false;
  int32_t b_position = 0;  // the B of the $B that ended the text, if one did

  bool fmtg = false, fmtj = false, fmtz = false;  // user formats set so far
  fill line = fill::empty;
  bool message = false;  // an error message is open
  bool kdf_known = false;
  int32_t kdf = 0;

  // A heading: -3 while its columns are read (the engine's lentry), else 0.
  int32_t heading = 0;
  std::string_view csh{};  // the special character, whole
  int32_t lentxth = 0;
  int32_t hlen = 0;
  bool hlen_known = true;
  std::string_view hj{};
  int32_t columns = 0;  // laid out so far
  // The text collected for the open column: exactly k characters when
  // k_exact, else at least k_min; disturbed once a line was written in it
  // (the column's start may then have gone with the line).
  int32_t k = 0;
  bool k_exact = true;
  int32_t k_min = 0;
  bool disturbed = false;
  int32_t last = -1;  // its last character; -1 when unknown or none

  constexpr walk(std::string_view text, Notes& n) : rd(text), notes(n) {}

  constexpr problem run() {
    const char* s = rd.text.data();
    for (;;) {
      if (rd.ntext >= rd.lentxt) {
        if (heading < 0 && !column_end()) return found;
        if (rd.ntext >= rd.lentxt) return {};
      }
      int32_t p = rd.ntext;  // the plain text runs up to the next "$" (at p + 1)
      while (p < rd.lentxt && s[p] != '$') ++p;
      if (p > rd.ntext) {
        plain(s + rd.ntext, p - rd.ntext);
        rd.ntext = p;
      }
      if (p >= rd.lentxt) continue;
      if (p + 2 > rd.lentxt) return enter_directive(rd);  // a lone "$" at the end
      rd.ntext = p + 2;
      if (!directive()) return found;
    }
  }

  // ---- Outcomes of a step: go on (true) or stop (false).
  constexpr bool fail(const problem& p) {
    found = p;
    stopped = true;
    return false;
  }
  constexpr bool end() {
    stopped = true;
    return false;
  }
  constexpr bool end_at_b() {
    b_position = rd.ntext;
    return end();
  }
  constexpr bool undecided() {
    notes.undecided(rd.ntext);
    stopped = true;
    return false;
  }

  // ---- What goes into the line buffer.
  static constexpr int32_t add(int32_t a, int32_t b) {
    return a > INT32_MAX - b ? INT32_MAX : a + b;
  }
  // n characters, the last of them `back`.
  constexpr void column_known(int32_t n, char back) {
    if (k_exact) k = add(k, n);
    if (!disturbed) k_min = add(k_min, n);
    last = static_cast<unsigned char>(back);
  }
  // Output of unknown length; at least one character when `some`.
  constexpr void column_unknown(bool some) {
    k_exact = false;
    if (some && !disturbed) k_min = add(k_min, 1);
    last = -1;
  }
  // n bytes of plain text at s.  Trailing blanks may go with a line break,
  // and so may a last character two columns wide (at line length 1 it is a
  // line of its own).  In a heading the column text grows by its display
  // width.
  constexpr void plain(const char* s, int32_t n) {
    const char back = s[n - 1];
    const bool wide =
        static_cast<unsigned char>(back) >= 0x80 && utf8::ends_wide(s, static_cast<std::size_t>(n));
    line = back == ' ' || wide ? fill::unknown : fill::chars;
    if (heading < 0) column_known(utf8::width(s, static_cast<std::size_t>(n)), back);
  }
  constexpr bool field() {  // a number, a complex number, a bit string: at least one character
    line = fill::chars;
    if (heading < 0) column_unknown(true);
    return true;
  }
  constexpr void blanks(int32_t n) {  // the room left always takes one
    if (n <= 0) return;
    line = fill::unknown;
    if (heading >= 0) return;
    if (n == 1) {
      column_known(1, ' ');
    } else {
      column_unknown(true);
      last = ' ';
    }
  }
  constexpr bool line_written() {  // the directive writes its lines and empties the buffer
    line = fill::empty;
    if (heading >= 0) return true;
    k_exact = false;
    k_min = 0;
    disturbed = true;
    last = -1;
    return true;
  }
  constexpr bool values(int32_t n) {  // $F, $G, $J with a count
    if (n >= 1) field();
    return true;
  }

  // ---- Directives.  Each case is one statement, in two switches: a check
  // at compile time pays for every statement it passes on the way to the
  // case it takes.
  constexpr bool directive() {
    const char ch = rd.cur();
    if (is_digit(ch)) return count();
    if (ch <= 'K') {
      switch (ch) {
        case '$': return dollar();
        case 'A': return matrix();
        case 'B': return end_at_b();
        case 'C': return rd.ntext == rd.lentxt && message ? end() : true;
        case 'D': return digits_setting();
        case 'E': return error_message();
        case 'F': return user_format(1);
        case 'G': return fmtg ? values(1) : fail(rd.fail(7, msg::no_format_g));
        case 'H': return heading_mark();
        case 'I': return field();
        case 'J': return fmtj ? values(1) : fail(rd.fail(7, msg::no_format_j));
        case 'K': return skip_count();
        default: return fail(bad_directive(rd));
      }
    }
    switch (ch) {
      case 'L': return skip_count();
      case 'M': return matrix();
      case 'N': return line_written();
      case 'O': return fail(rd.fail(1, msg::lone_o));
      case 'P': return insert_text();
      case 'Q': return bits();
      case 'R': return field();
      case 'S': return line_written();
      case 'T': return tab();
      case 'U': return skip_count();
      case 'V':
      case 'W': return vector();
      case 'X': return ix_element();
      case 'Y': return heading < 0 && rd.take(csh) ? col_head() : true;
      case 'y': return section_end();
      case 'Z': return complex();
      default: return fail(bad_directive(rd));
    }
  }

  constexpr bool dollar() {
    line = fill::chars;
    if (heading < 0) column_known(1, '$');
    return true;
  }
  constexpr bool digits_setting() {
    const digits_read d = read_digits_setting(rd);
    kdf_known = !d.restore;
    kdf = capped_digits(d.k);
    return true;
  }
  constexpr bool skip_count() {  // $K, $L, $U: nothing the text alone decides
    rd.getint();
    return true;
  }
  constexpr bool insert_text() {
    line = fill::unknown;
    if (heading < 0) column_unknown(false);
    return true;
  }
  constexpr bool tab() {
    line = fill::unknown;
    if (heading < 0) {
      column_unknown(true);
      last = ' ';
    }
    return true;
  }
  constexpr bool vector() {
    read_vector_start(rd);
    return line_written();
  }
  constexpr bool ix_element() {
    rd.getint();
    return field();
  }
  constexpr bool section_end() {  // a section is read once
    if (heading >= 0) return true;
    rd.take(csh);
    return col_head();
  }

  constexpr bool count() {
    const count_read r = read_count(rd);
    if (r.p) return fail(r.p);
    switch (r.letter) {
      case ' ': blanks(r.n); return true;
      case 'T': return true;
      case 'F': return user_format(r.n);
      case 'G': return fmtg ? values(r.n) : fail(rd.fail(7, msg::no_format_g));
      default: return fmtj ? values(r.n) : fail(rd.fail(7, msg::no_format_j));
    }
  }

  constexpr bool user_format(int32_t n) {
    const spec_read s = read_user_format(rd);
    if (s.p) return fail(s.p);
    (s.letter == 'I' ? fmtj : fmtg) = true;
    return values(n);
  }

  constexpr bool complex() {
    const letter_read l = read_complex_letter(rd);
    if (l.p) return fail(l.p);
    switch (l.letter) {
      case 'F': {
        const complex_format_read f = read_complex_format(rd);
        if (f.p) return fail(f.p);
        fmtz = true;
        field();
        return true;
      }
      case 'G':
        if (!fmtz) return fail(rd.fail(7, msg::no_format_z));
        field();
        return true;
      case 'V':
        read_vector_start(rd);
        line_written();
        return true;
      case 'A': return matrix();
      default: field(); return true;  // R
    }
  }

  constexpr bool bits() {
    const bits_read b = read_bits(rd);
    if (b.p) return fail(b.p);
    if (heading < 0) {
      line_written();  // long strings are continued on lines of their own
    } else if (b.form == 'I') {
      field();
    } else {
      line = fill::unknown;
    }
    return true;
  }

  constexpr bool matrix() {
    const matrix_read m = read_matrix(rd);
    if (m.p) return fail(m.p);
    line_written();
    return true;
  }

  constexpr bool error_message() {
    if (heading < 0) return undecided();  // ends the heading, which may or may not have output
    if (line == fill::chars) return fail(rd.fail(1, msg::e_first));
    if (line == fill::unknown) notes.maybe(rd.ntext, msg::e_first);
    const e_levels l = read_e_levels(rd);
    if (l.pr) return fail(l.pr);
    message = true;
    line = fill::empty;
    return true;
  }

  // $H: a heading at the start of a line, a break mark later in a line,
  // nothing inside a heading or an error message.
  constexpr bool heading_mark() {
    if (heading < 0 || message || line == fill::chars) return true;
    if (line == fill::unknown) return undecided();
    const heading_read h = begin_heading(rd);
    if (!h.started) return true;
    csh = h.csh;
    lentxth = rd.lentxt;
    hlen = 0;
    hlen_known = true;
    columns = 0;
    heading = -2;
    return col_head();
  }

  // The column just collected is laid out, then the next column's width and
  // justification are read.
  constexpr bool col_head() {
    if (heading == -3) {
      const int r = lay_out();
      if (r <= 0) return r == 0;
      // Every column laid out takes a column of the line at least, and six
      // sections hold fewer than 1,500: past that the engine has reported
      // a table too long for its sections.
      if (++columns > 6 * (buffer_size - 1)) return undecided();
    }
    heading = -3;
    const column_read s = read_column_spec(rd, csh, lentxth);
    switch (s.k) {
      case column_read::kind::column:
        hlen_known = s.width != 0 || kdf_known;
        hlen = column_width(s.width, kdf);
        hj = s.hj;
        break;
      case column_read::kind::complete: rd.ntext = rd.lentxt; break;
      case column_read::kind::bad: return fail(s.p);
    }
    k = 0;
    k_exact = true;
    k_min = 0;
    disturbed = false;
    last = -1;
    return true;
  }

  // The scan reached the special character that ends a column: the copy of
  // it at the end of the column text is taken off again.
  constexpr bool column_end() {
    const int32_t n = utf8::width(csh);
    const bool ends_with_csh = last == static_cast<unsigned char>(csh.data()[csh.size() - 1]);
    if (k_exact) {
      if (k >= n && ends_with_csh) k -= n;
      k_min = k;
    } else if (last < 0 || ends_with_csh) {
      k_min = k_min > n ? k_min - n : 0;
    }
    last = -1;
    return col_head();
  }

  // The checks of the collected column: 1 when it is laid out, 0 when it is
  // empty (the heading ends; col_head returns), -1 when the check stops.
  constexpr int lay_out() {
    if (k_exact && hlen_known) {
      const column_verdict v = check_column(rd, k, hlen, hj);
      if (v.p) {
        fail(v.p);
        return -1;
      }
      return v.ends ? 0 : 1;
    }
    if (!k_exact && k_min == 0) {  // the column may be empty: the heading may end here
      undecided();
      return -1;
    }
    // Either the length or the width is not known (a width from the digits
    // setting can be anything up to 24).
    const int32_t k_lo = k_exact ? k : k_min;
    const int32_t k_hi = k_exact ? k : buffer_size;
    if (k_lo > (hlen_known ? hlen : widest_default_column)) {
      fail(rd.fail(1, msg::h_room));
      return -1;
    }
    const bool room_possible = !hlen_known || k_hi > hlen;
    if (room_possible) notes.maybe(rd.ntext, msg::h_room);
    if (k_exact && k == 0) return 0;
    if (!is_justification(hj)) {
      if (room_possible) {  // one report or the other
        undecided();
        return -1;
      }
      fail(rd.fail_quoting(11, msg::h_just, hj));
      return -1;
    }
    return 1;
  }
};

template <class Notes>
constexpr problem check(std::string_view text, Notes& notes) {
  walk<Notes> w(text, notes);
  return w.run();
}
constexpr problem check(std::string_view text) {
  no_notes notes;
  return check(text, notes);
}

// The check of a literal text at compile time: a text with an input error
// that the text alone decides does not compile, nor does one with text
// after its $B, which the engine never looks at.
constexpr void check_literal(std::string_view text) {
  no_notes notes;
  walk<no_notes> w(text, notes);
  const problem p = w.run();
  if (p)
    reject(p);
  else if (w.b_position != 0 && w.b_position < w.rd.length())
    reject_text_after_B(w.b_position);
}

}  // namespace tably_d_m::detail
