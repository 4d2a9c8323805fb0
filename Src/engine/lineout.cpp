// The line buffer and line output: appending with the 250-character limit,
// breaking long lines at blanks, and the end of a text.
#include <algorithm>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/store.hpp"
#include "engine/utf8.hpp"

namespace tably_d_m {

namespace detail::utf8 {
[[gnu::noinline]] span fit_line(const char* s, std::size_t n, int32_t cols, std::size_t room) {
  return fit(s, n, cols, room);
}
}  // namespace detail::utf8

int32_t clamp_lenlin(int32_t line_len) { return std::clamp(line_len, int32_t{1}, lbufmax - 1); }

void reset_record(tably_ty& e) {
  e.lentry = 1;
  e.ounit = e.munit;
  e.kdf = e.fpprec;
  e.lenlin = clamp_lenlin(e.line_len);
}

// A name longer than the field is cut before a character that would not
// fit whole.
void set_ename(tably_ty& e, std::string_view name) {
  std::size_t n = std::min(name.size(), sizeof e.ename);
  if (n < name.size()) n = utf8::clip_back(name, n);
  for (std::size_t i = 0; i < sizeof e.ename; ++i) e.ename[i] = i < n ? name[i] : ' ';
}

// A text cut off by the end of the buffer ends before a character that would
// not fit whole.
void append(ctx& c, std::string_view s) {
  work& w = c.w;
  const utf8::span p =
      utf8::fit_line(s.data(), s.size(), lbufmax - w.lbuf, static_cast<std::size_t>(nbufmax - w.nbuf));
  std::memcpy(w.buf + w.nbuf, s.data(), p.bytes);
  w.nbuf += static_cast<int32_t>(p.bytes);
  w.lbuf += p.cols;
}

void append_char(ctx& c, char ch) {
  if (ascii_room(c.w) > 0) {
    c.w.buf[c.w.nbuf++] = ch;
    ++c.w.lbuf;
  }
}

void append_blanks(ctx& c, int32_t n) {
  n = std::clamp(n, int32_t{0}, ascii_room(c.w));
  std::memset(c.w.buf + c.w.nbuf, ' ', static_cast<std::size_t>(n));
  c.w.lbuf += n;
  c.w.nbuf += n;
}

// Room for a field of width w: one line is emitted first when it does not
// fit; a field that still does not fit gets the room that is left.  In a
// table's last section the first bufout only lets the line run on (the
// buffer is unchanged), so there the line is written by a second one.
static field fit_field(ctx& c, field f) {
  f.w = std::clamp(f.w, int32_t{0}, lbufmax);
  if (f.w > ascii_room(c.w) && c.w.nbuf > 0) {
    const int32_t before = c.w.nbuf;
    bufout(c);
    if (c.w.nbuf == before && f.w > ascii_room(c.w)) bufout(c);
  }
  f.w = std::min(f.w, ascii_room(c.w));
  return f;
}

// A field of ASCII characters has as many columns as bytes.
static void grow(work& w, int32_t n) {
  w.nbuf += n;
  w.lbuf += n;
}

void append_real(ctx& c, const field& f, double x) {
  field g = fit_field(c, f);
  grow(c.w, put_real(c.w.buf + c.w.nbuf, g, x));
}

void append_int(ctx& c, const field& f, int_value v) {
  field g = fit_field(c, f);
  grow(c.w, put_int(c.w.buf + c.w.nbuf, g, v));
}

void append_min_int(ctx& c, int_value v) {
  char tmp[24];
  int n = put_min_int(tmp, v);
  field g = fit_field(c, field{fkind::integer, n, 0, 0});
  if (g.w < n)
    grow(c.w, put_int(c.w.buf + c.w.nbuf, g, v));
  else
    append(c, std::string_view(tmp, static_cast<std::size_t>(n)));
}

void bufout(ctx& c) {
  if (c.e.lentry < 0)
    bufout_table(c);
  else
    bufout_ordinary(c);
}

// One walk over the characters of a line by the column each starts at: the
// last blank that starts at columns len / 2 + 1 to len + 1, and the whole
// characters that end by column len (the zero-width ones after them
// included).  Compiled on its own, as fit_line is.
// A character that is not ASCII, decoded apart from the walk that needs it
// (inlined there, its bytes are spilled and read back wider).
[[gnu::noinline]] static utf8::character char_outside_ascii(const char* s, std::size_t n, std::size_t i) {
  return utf8::char_at(s, n, i);
}

struct line_walk {
  utf8::span blank{}, hard{};
  bool found = false;
};
[[gnu::noinline]] static line_walk walk_line(const char* s, std::size_t n, int32_t len) {
  line_walk r;
  int32_t col = 0;
  for (std::size_t i = 0; i < n && col <= len;) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      if (s[i] == ' ' && col >= len / 2) {  // the last one wins
        r.blank = {i, col};
        r.found = true;
      }
      ++i;
      ++col;
    } else {
      const utf8::character ch = char_outside_ascii(s, n, i);
      col += ch.width();
      i += static_cast<std::size_t>(ch.len());
    }
    if (col <= len) r.hard = {i, col};
  }
  return r;
}

// Where the line of at most `len` columns that bufout writes ends: at the
// $H mark when it is within the line length (l is then linebrk), else
// before the last blank in the second half of the line, searching from the
// character just past the line length, else cut hard.  Returns the columns
// and bytes of the line.
static utf8::span line_break(const work& w, int32_t len) {
  int32_t l = std::min(w.lbuf, w.linebrk);
  if (w.nbuf == w.lbuf) {  // one byte a column
    if (l > len) {
      l = len;
      for (int32_t j = len; j >= len / 2; --j) {
        if (w.buf[j] == ' ') {  // position j + 1
          l = j;
          break;
        }
      }
    }
    if (l < 0) l = 0;
    return {static_cast<std::size_t>(l), l};
  }
  if (l > len) {
    const line_walk lw = walk_line(w.buf, static_cast<std::size_t>(w.nbuf), len);
    if (lw.found) return lw.blank;
    if (lw.hard.bytes > 0) return lw.hard;
    l = len;
  }
  return utf8::line_end(held(w), std::max(l, 0));
}

// One line from the front of the buffer (see line_break); a character that
// the cut would split begins the next line, but one that is the first on its
// line stays whole on it.  The blanks after the break are dropped.
void bufout_ordinary(ctx& c) {
  work& w = c.w;
  const utf8::span line = line_break(w, clamp_lenlin(c.e.lenlin));
  out_line(c, w.buf, line.bytes);
  auto p = static_cast<int32_t>(line.bytes);
  while (p < w.nbuf && w.buf[p] == ' ') ++p;
  const int32_t rest = w.nbuf - p;
  if (rest > 0) std::memmove(w.buf, w.buf + p, static_cast<std::size_t>(rest));
  // The blanks dropped are a column each.  (Pieces of invalid UTF-8 that
  // join in the buffer measure no more together than apart, so lbuf can
  // only be too large, never lets a line run long, and is 0 with the bytes.)
  const int32_t dropped = line.cols + (p - static_cast<int32_t>(line.bytes));
  w.nbuf = std::max(rest, 0);
  w.lbuf = w.nbuf == 0 ? 0 : std::max(w.lbuf - dropped, int32_t{0});
  w.linebrk = no_break_after;
}

void done(ctx& c) {
  if (c.e.lentry < 0) {  // a table: the last section of a row or heading
    done_table(c);
    return;
  }
  if (c.w.nbuf != 0) out_line(c, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
  if (c.e.lentry == 2 || c.e.lentry == 3) close_message(c);
}

// A store line belongs to the section being written, the one before itb.  A
// line the store cannot take (memory ran out) is printed at once rather
// than lost.
void out_line(ctx& c, const char* chars, std::size_t n) {
  if (c.w.to_store && store_line(c.e.sunit, &c.e, c.w.itb - 1, chars, n)) return;
  write_line(c.w.to_store ? c.e.munit : c.e.ounit, chars, n);
}

void write_buffer_line(ctx& c) {
  out_line(c, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
  empty_buffer(c.w);
  c.w.linebrk = no_break;
}

}  // namespace tably_d_m
