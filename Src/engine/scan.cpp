// The engine routine: the start of a call, the scan of the text, and the
// plain directives.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

constexpr std::string_view bad_dollar = "Following a $, must be A-Z, y, 0-9 or a $.  You have a ";
constexpr std::string_view bad_count = "J, G, F, T or ' ' must follow a $X.  You have a ";

bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

int32_t size_of(std::size_t n) { return static_cast<int32_t>(std::min<std::size_t>(n, INT32_MAX - 8)); }

// The steps at the start of a call.  Returns false when the call is over.
bool start_call(tably_ty& e, work& w, std::string_view text) {
  if (e.dblev == 0 && e.lentry < 2 && !contains(text, "$E")) return false;
  if (e.lentry < 0) {  // a table row
    e.lentry = -1;
    w.itb = 2;
    w.lbufh = 0;
    e.lenlin = e.tbrk[1] > 0 ? clamp_lenlin(e.tbrk[1]) : clamp_lenlin(e.line_len);
    e.ounit = e.munit;
  }
  if (e.lentry == 0) {
    e.ounit = e.munit;
    e.lenlin = clamp_lenlin(e.line_len);
    e.kdf = e.fpprec;
    e.lentry = 1;
  }
  if (e.lentry == 5) {  // a suppressed message: skip the text
    if (!contains(text, "$C")) {
      e.ounit = e.munit;
      e.kdf = e.fpprec;
      e.lentry = 1;
    }
    return false;
  }
  return true;
}

// $B: finish a table, write the line, close a message, reset the record.
void dir_B(ctx& c) {
  if (c.e.lentry < 0) finish_table(c);
  done(c);
  reset_record(c.e);
}

// $C at the very end of a text inside an open message: the pending line goes
// to the error unit and the message stays open.  Returns true when the call
// ends here.
bool dir_C(ctx& c) {
  if (c.w.ntext == c.w.lentxt && (c.e.lentry == 2 || c.e.lentry == 3)) {
    if (c.w.lbuf > 0) write_line(c.e.eunit, c.w.buf, static_cast<std::size_t>(c.w.lbuf));
    return true;
  }
  return false;
}

void dir_H(ctx& c) {
  if (c.e.lentry == -1)
    tably_error(c, 1, "Are you starting a table without ending a previous one with $B?");
  if (c.e.lentry < -1) return;  // inside a heading: nothing
  if (c.w.lbuf == 0)
    heading_start(c);
  else
    c.w.linebrk = c.w.lbuf;
}

// $N ends the line.  In a table row a line in the first section is a row
// of its own, so the row's held-back lines stay aligned with it.
void dir_N(ctx& c) {
  if (c.e.lentry == -1 && c.w.lbuf > 0) {
    done_table(c);
    c.w.linebrk = no_break;
  } else {
    write_buffer_line(c);
  }
}

void dir_K(ctx& c) {
  int32_t n = getint(c);
  if (n > c.e.dblev && c.e.lentry < 2) c.w.lentxt = c.w.ntext;
}

void dir_P(ctx& c) {
  if (!c.d.ptext) tably_error(c, 2, "Pptext");
  append(c, *c.d.ptext);
}

// A tab spacing of 0 or below acts as 1: the tab appends one blank.
void dir_T(ctx& c) {
  int32_t t = std::max(c.e.tabspa, int32_t{1});
  append_blanks(c, t - c.w.lbuf % t);
}

void dir_U(ctx& c) {
  int32_t n = getint(c);
  c.e.ounit = n == 0 ? c.e.munit : n;
}

void dir_Y(ctx& c) {
  if (c.w.bndx == unsized) arrchk(c, "Xix");
  c.w.numr = c.w.bndx > 0 ? (*c.d.ix)[0] : 0;  // an empty ix prints the section once
  c.w.ntextr = c.w.ntext;
  if (c.e.lentry < -1) heading_Y(c);
}

void dir_y(ctx& c) {
  if (c.e.lentry < -1) {
    heading_y(c);
    return;
  }
  if (c.w.numr > INT32_MIN) --c.w.numr;
  if (c.w.numr >= 1) c.w.ntext = c.w.ntextr;
}

// A count: blanks, the tab spacing, or the count of $F, $G, $J.
void dir_count(ctx& c) {
  --c.w.ntext;  // getint reads from the first digit
  int32_t n = getint(c);
  if (c.w.ntext >= c.w.lentxt) tably_error(c, 4, " ");
  char ch = at(c, ++c.w.ntext);
  switch (ch) {
    case ' ': append_blanks(c, n); break;
    case 'T': c.e.tabspa = n; break;
    case 'F': c.w.num = n; dir_F(c); break;
    case 'G': c.w.num = n; dir_G(c); break;
    case 'J': c.w.num = n; dir_J(c); break;
    default:
      c.w.c = ch;
      tably_error(c, 11, bad_count);
  }
}

// Carries out the directive whose letter is at ntext.  Returns true when the
// call ends with it ($B, $C at the end of a message part, a suppressed $E).
bool dispatch(ctx& c) {
  char ch = at(c, c.w.ntext);
  c.w.num = 1;
  if (ch >= '0' && ch <= '9') {
    dir_count(c);
    return false;
  }
  switch (ch) {
    case '$': append_char(c, '$'); break;
    case 'A': dir_A(c); break;
    case 'B': dir_B(c); return true;
    case 'C': return dir_C(c);
    case 'D': dir_D(c); break;
    case 'E': return dir_E(c);
    case 'F': dir_F(c); break;
    case 'G': dir_G(c); break;
    case 'H': dir_H(c); break;
    case 'I': dir_I(c); break;
    case 'J': dir_J(c); break;
    case 'K': dir_K(c); break;
    case 'L': c.e.lenlin = std::min(210, std::max(40, getint(c))); break;
    case 'M': dir_M(c); break;
    case 'N': dir_N(c); break;
    case 'O': tably_error(c, 1, "$O is only allowed as part of vector or matrix output.");
    case 'P': dir_P(c); break;
    case 'Q': dir_Q(c); break;
    case 'R': dir_R(c); break;
    case 'S': dir_S(c); break;
    case 'T': dir_T(c); break;
    case 'U': dir_U(c); break;
    case 'V': dir_V(c); break;
    case 'W': dir_W(c); break;
    case 'X': dir_X(c); break;
    case 'Y': dir_Y(c); break;
    case 'Z': dir_Z(c); break;
    case 'y': dir_y(c); break;
    default:
      c.w.c = ch;
      tably_error(c, 11, bad_dollar);
  }
  return false;
}

void scan(ctx& c) {
  work& w = c.w;
  for (;;) {
    while (w.lbuf > c.e.lenlin) bufout(c);
    if (w.ntext >= w.lentxt && c.e.lentry < -1) heading_column_end(c);
    if (w.ntext >= w.lentxt) {
      done(c);
      return;
    }
    const char* from = c.text.data() + w.ntext;
    std::size_t avail = static_cast<std::size_t>(w.lentxt - w.ntext);
    const void* dollar = std::memchr(from, '$', avail);
    std::size_t run = dollar ? static_cast<std::size_t>(static_cast<const char*>(dollar) - from) : avail;
    if (run > 0) {
      std::size_t n = std::min(run, static_cast<std::size_t>(lbufmax - w.lbuf));
      std::memcpy(w.buf + w.lbuf, from, n);
      w.lbuf += static_cast<int32_t>(n);
      w.ntext += static_cast<int32_t>(n);
      if (!dollar || n < run || w.lbuf > c.e.lenlin) continue;
    }
    w.ntext += 2;
    if (w.ntext > w.lentxt) {
      w.ntext = w.lentxt;
      tably_error(c, 4, " ");
    }
    if (dispatch(c)) return;
  }
}

}  // namespace

int32_t getint(ctx& c) {
  work& w = c.w;
  if (w.ntext >= w.lentxt) return 0;
  int64_t sign = 1, result = 0;
  if (at(c, w.ntext + 1) == '-') {
    sign = -1;
    ++w.ntext;
  }
  while (w.ntext < w.lentxt) {
    char ch = at(c, w.ntext + 1);
    if (ch < '0' || ch > '9') break;
    result = std::min<int64_t>(10 * result + (ch - '0'), INT32_MAX);  // counts saturate
    ++w.ntext;
  }
  return static_cast<int32_t>(sign * result);
}

void arrchk(ctx& c, std::string_view atext) {
  work& w = c.w;
  switch (atext[0]) {
    case 'I':
      if (w.bndi != unsized) return;
      if (!c.d.idat) break;
      w.bndi = size_of(c.d.idat->size());
      w.nidat = 0;
      if (w.bndi == 0) w.errdat = 0;
      return;
    case 'R':
      if (w.bndr != unsized) return;
      if (!c.d.rdat) break;
      w.bndr = size_of(c.d.rdat->size());
      w.nrdat = 0;
      if (w.bndr == 0) w.errdat = 0;
      return;
    case 'Z':
      if (w.bndz != unsized) return;
      if (!c.d.zdat) break;
      w.bndz = size_of(c.d.zdat->size());
      w.nzdat = 0;
      if (w.bndz == 0) w.errdat = 0;
      return;
    case 'X':
      if (w.bndx != unsized) return;
      if (!c.d.ix) break;
      w.bndx = size_of(c.d.ix->size());
      return;
  }
  tably_error(c, 2, atext);
}

int32_t next_idat(ctx& c) {
  arrchk(c, "Iidat");
  if (c.w.nidat >= c.w.bndi) {
    c.w.errdat = c.w.bndi;
    tably_error(c, 5, "idat");
  }
  return (*c.d.idat)[static_cast<std::size_t>(c.w.nidat++)];
}

double next_rdat(ctx& c) {
  arrchk(c, "Rrdat");
  if (c.w.nrdat >= c.w.bndr) {
    c.w.errdat = c.w.bndr;
    tably_error(c, 5, "rdat");
  }
  return (*c.d.rdat)[static_cast<std::size_t>(c.w.nrdat++)];
}

std::complex<double> next_zdat(ctx& c) {
  arrchk(c, "Zzdat");
  if (c.w.nzdat >= c.w.bndz) {
    c.w.errdat = c.w.bndz;
    tably_error(c, 5, "zdat");
  }
  return (*c.d.zdat)[static_cast<std::size_t>(c.w.nzdat++)];
}

int32_t ix_at(ctx& c, int32_t k) {
  arrchk(c, "Xix");
  if (k < 1 || k > c.w.bndx) {
    c.w.errdat = c.w.bndx;
    tably_error(c, 5, "ix");
  }
  return (*c.d.ix)[static_cast<std::size_t>(k - 1)];
}

void tably(tably_ty& e, std::string_view text, const tably_data& data) {
  work w;
  if (!start_call(e, w, text)) return;
  w.lentxt = size_of(text.size());
  ctx c{e, w, data, text};
  try {
    scan(c);
  } catch (const call_ended&) {
  }
}

}  // namespace tably_d_m
