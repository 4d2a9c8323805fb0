// The line buffer and line output: appending with the 250-character limit,
// breaking long lines at blanks, and the end of a text.
#include <algorithm>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/store.hpp"
#include "engine/utf8.hpp"

namespace tably_d_m {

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
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(lbufmax - c.w.lbuf));
  if (n < s.size()) n = utf8::clip_back(s, n);
  std::memcpy(c.w.buf + c.w.lbuf, s.data(), n);
  c.w.lbuf += static_cast<int32_t>(n);
}

void append_char(ctx& c, char ch) {
  if (c.w.lbuf < lbufmax) c.w.buf[c.w.lbuf++] = ch;
}

void append_blanks(ctx& c, int32_t n) {
  n = std::clamp(n, int32_t{0}, lbufmax - c.w.lbuf);
  std::memset(c.w.buf + c.w.lbuf, ' ', static_cast<std::size_t>(n));
  c.w.lbuf += n;
}

// Room for a field of width w: one line is emitted first when it does not
// fit; a field that still does not fit gets the room that is left.  In a
// table's last section the first bufout only lets the line run on (the
// buffer is unchanged), so there the line is written by a second one.
static field fit_field(ctx& c, field f) {
  f.w = std::clamp(f.w, int32_t{0}, lbufmax);
  if (c.w.lbuf + f.w > lbufmax && c.w.lbuf > 0) {
    const int32_t before = c.w.lbuf;
    bufout(c);
    if (c.w.lbuf == before && c.w.lbuf + f.w > lbufmax) bufout(c);
  }
  if (c.w.lbuf + f.w > lbufmax) f.w = lbufmax - c.w.lbuf;
  return f;
}

void append_real(ctx& c, const field& f, double x) {
  field g = fit_field(c, f);
  c.w.lbuf += put_real(c.w.buf + c.w.lbuf, g, x);
}

void append_int(ctx& c, const field& f, int_value v) {
  field g = fit_field(c, f);
  c.w.lbuf += put_int(c.w.buf + c.w.lbuf, g, v);
}

void append_min_int(ctx& c, int_value v) {
  char tmp[24];
  int n = put_min_int(tmp, v);
  field g = fit_field(c, field{fkind::integer, n, 0, 0});
  if (g.w < n)
    c.w.lbuf += put_int(c.w.buf + c.w.lbuf, g, v);
  else
    append(c, std::string_view(tmp, static_cast<std::size_t>(n)));
}

void bufout(ctx& c) {
  if (c.e.lentry < 0)
    bufout_table(c);
  else
    bufout_ordinary(c);
}

// One line from the front of the buffer: up to the $H mark when it is within
// the line length, else before the last blank in the second half of the line
// (searching from the character just past the line length), else cut hard,
// before the character the cut would split (a first character on its line
// stays whole on it).
void bufout_ordinary(ctx& c) {
  work& w = c.w;
  const int32_t len = clamp_lenlin(c.e.lenlin);
  int32_t l = std::min(w.lbuf, w.linebrk);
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
  l = static_cast<int32_t>(utf8::line_cut(std::string_view(w.buf, static_cast<std::size_t>(w.lbuf)),
                                          static_cast<std::size_t>(l)));
  out_line(c, w.buf, static_cast<std::size_t>(l));
  int32_t p = l + 1;
  while (p <= w.lbuf && w.buf[p - 1] == ' ') ++p;
  int32_t rest = w.lbuf - p + 1;
  if (rest > 0) std::memmove(w.buf, w.buf + p - 1, static_cast<std::size_t>(rest));
  w.lbuf = rest > 0 ? rest : 0;
  w.linebrk = no_break_after;
}

void done(ctx& c) {
  if (c.e.lentry < 0) {  // a table: the last section of a row or heading
    done_table(c);
    return;
  }
  if (c.w.lbuf != 0) out_line(c, c.w.buf, static_cast<std::size_t>(c.w.lbuf));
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
  out_line(c, c.w.buf, static_cast<std::size_t>(c.w.lbuf));
  c.w.lbuf = 0;
  c.w.linebrk = no_break;
}

}  // namespace tably_d_m
