// The engine routine: the start of a call, the scan of the text, and the
// plain directives.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/stop.hpp"
#include "engine/units.hpp"
#include "engine/utf8.hpp"

namespace tably_d_m {

namespace {

bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

// The steps at the start of a call.  Returns false when the call is over.
bool start_call(tably_ty& e, work& w, std::string_view text) {
  if (e.dblev == 0 && e.lentry < 2 && !contains(text, "$E")) return false;
  if (e.lentry < 0) {  // a table row
    e.lentry = -1;
    w.itb = 2;
    w.lbufh = 0;
    w.nbufh = 0;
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
  if (c.w.rd.ntext == c.w.rd.lentxt && (c.e.lentry == 2 || c.e.lentry == 3)) {
    if (c.w.nbuf > 0) write_line(c.e.eunit, c.w.buf, static_cast<std::size_t>(c.w.nbuf));
    return true;
  }
  return false;
}

void dir_H(ctx& c) {
  if (c.e.lentry == -1)
    tably_error(c, 1, msg::h_row);
  if (c.e.lentry < -1) return;  // inside a heading: nothing
  if (c.w.nbuf == 0)
    heading_start(c);
  else
    c.w.linebrk = c.w.lbuf;
}

// $N ends the line.  In a table row a line in the first section is a row
// of its own, so the row's held-back lines stay aligned with it.
void dir_N(ctx& c) {
  if (c.e.lentry == -1 && c.w.nbuf > 0) {
    done_table(c);
    c.w.linebrk = no_break;
  } else {
    write_buffer_line(c);
  }
}

void dir_K(ctx& c) {
  const int32_t n = c.w.rd.getint();
  if (n > c.e.dblev && c.e.lentry < 2) c.w.rd.lentxt = c.w.rd.ntext;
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
  const int32_t n = c.w.rd.getint();
  c.e.ounit = n == 0 ? c.e.munit : n;
  c.w.to_store = false;  // the unit chosen now, even inside a table's later sections
}

void dir_Y(ctx& c) {
  arrchk(c, data_array::ix);
  c.w.numr = c.w.bndx > 0 ? ix_at(c, 1) : 0;  // an empty ix prints the section once
  c.w.ntextr = c.w.rd.ntext;
  if (c.e.lentry < -1) heading_Y(c);
}

void dir_y(ctx& c) {
  if (c.e.lentry < -1) {
    heading_y(c);
    return;
  }
  if (c.w.numr > INT32_MIN) --c.w.numr;
  if (c.w.numr >= 1) c.w.rd.ntext = c.w.ntextr;
}

// A count: blanks, the tab spacing, or the count of $F, $G, $J.
void dir_count(ctx& c) {
  const detail::count_read r = detail::read_count(c.w.rd);
  if (r.p) tably_error(c, r.p);
  switch (r.letter) {
    case ' ': append_blanks(c, r.n); break;
    case 'T': c.e.tabspa = r.n; break;
    case 'F': c.w.num = r.n; dir_F(c); break;
    case 'G': c.w.num = r.n; dir_G(c); break;
    default: c.w.num = r.n; dir_J(c); break;  // J
  }
}

// Carries out the directive whose letter is at ntext.  Returns true when the
// call ends with it ($B, $C at the end of a message part, a suppressed $E).
bool dispatch(ctx& c) {
  const char ch = c.w.rd.cur();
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
    case 'L': c.e.lenlin = std::min(210, std::max(40, c.w.rd.getint())); break;
    case 'M': dir_M(c); break;
    case 'N': dir_N(c); break;
    case 'O': tably_error(c, 1, detail::msg::lone_o);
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
    default: tably_error(c, detail::bad_directive(c.w.rd));
  }
  return false;
}

// The plain text before the next "$" (or the end).  Runs between
// directives are mostly a few characters: the first 16 are looked at here,
// a longer run is left to memchr.
struct plain_run {
  std::size_t length;
  bool dollar;
};

plain_run find_dollar(const char* from, std::size_t avail) {
  const std::size_t look = std::min<std::size_t>(avail, 16);
  for (std::size_t i = 0; i < look; ++i)
    if (from[i] == '$') return {i, true};
  if (avail == look) return {avail, false};
  const void* d = std::memchr(from + look, '$', avail - look);
  return d ? plain_run{static_cast<std::size_t>(static_cast<const char*>(d) - from), true} : plain_run{avail, false};
}

void scan(ctx& c) {
  work& w = c.w;
  detail::reader& rd = w.rd;
  for (;;) {
    while (w.lbuf > c.e.lenlin) bufout(c);
    if (rd.ntext >= rd.lentxt && c.e.lentry < -1) heading_column_end(c);
    if (rd.ntext >= rd.lentxt) {
      done(c);
      return;
    }
    const char* from = rd.text.data() + rd.ntext;
    std::size_t avail = static_cast<std::size_t>(rd.lentxt - rd.ntext);
    const plain_run pr = find_dollar(from, avail);
    const bool dollar = pr.dollar;
    const std::size_t run = pr.length;
    if (run > 0) {
      // As much of the run as the buffer's columns and bytes take, in whole
      // characters; when not even the next character fits, a line makes
      // room.
      std::size_t n = std::min(run, static_cast<std::size_t>(ascii_room(w)));
      int32_t cols = static_cast<int32_t>(n);
      if (utf8::ascii_prefix(from, n) != n) {
        const utf8::span p = utf8::fit_line(from, run, lbufmax - w.lbuf, static_cast<std::size_t>(nbufmax - w.nbuf));
        n = p.bytes;
        cols = p.cols;
      }
      if (n == 0) {
        bufout(c);
        continue;
      }
      copy_plain(w.buf + w.nbuf, from, n);
      w.nbuf += static_cast<int32_t>(n);
      w.lbuf += cols;
      rd.ntext += static_cast<int32_t>(n);
      if (!dollar || n < run || w.lbuf > c.e.lenlin) continue;
    }
    if (const detail::problem p = detail::enter_directive(rd)) tably_error(c, p);
    if (dispatch(c)) return;
  }
}

}  // namespace

namespace {

// Sizes an array on its first use in a call: its size goes to bnd and its
// cursor starts at 0.  An absent array, or one whose element type is not of
// its kind, reports input error 2 naming atext.
template <bool (*Kind)(element_type)>
const vector_ref& sized(ctx& c, const vector_ref& a, int32_t& bnd, int32_t* cursor, std::string_view atext) {
  if (bnd == unsized) {
    if (!a.present() || !Kind(a.type)) tably_error(c, 2, atext);
    bnd = a.size < 0 ? 0 : a.size;
    if (cursor) *cursor = 0;
  }
  return a;
}

}  // namespace

const vector_ref& arrchk(ctx& c, data_array which) {
  switch (which) {
    case data_array::idat: return sized<is_int_type>(c, c.d.idat, c.w.bndi, &c.w.nidat, "Iidat");
    case data_array::rdat: return sized<is_real_type>(c, c.d.rdat, c.w.bndr, &c.w.nrdat, "Rrdat");
    case data_array::zdat: return sized<is_complex_type>(c, c.d.zdat, c.w.bndz, &c.w.nzdat, "Zzdat");
    default: return sized<is_int_type>(c, c.d.ix, c.w.bndx, nullptr, "Xix");
  }
}

// The next element through the array's cursor: the array is looked at on
// its first use only; input error 5 when the data is used up.
int_value next_idat(ctx& c) {
  if (c.w.bndi == unsized) arrchk(c, data_array::idat);
  if (c.w.nidat >= c.w.bndi) tably_error(c, 5, "idat", c.w.bndi);
  return int_at(c.d.idat, c.w.nidat++);
}
double next_rdat(ctx& c) {
  if (c.w.bndr == unsized) arrchk(c, data_array::rdat);
  if (c.w.nrdat >= c.w.bndr) tably_error(c, 5, "rdat", c.w.bndr);
  return real_at(c.d.rdat, c.w.nrdat++);
}
std::complex<double> next_zdat(ctx& c) {
  if (c.w.bndz == unsized) arrchk(c, data_array::zdat);
  if (c.w.nzdat >= c.w.bndz) tably_error(c, 5, "zdat", c.w.bndz);
  return complex_at(c.d.zdat, c.w.nzdat++);
}

int32_t index_value(ctx& c, const vector_ref& a, int64_t k, std::string_view name) {
  const int_value v = int_at(a, k);
  if (!fits_int32(v)) {
    char text[96];
    detail::line_writer t{text, sizeof text};
    t.put(name).put('(').put(k + 1).put(") = ");
    if (v.neg) t.put('-');
    char digits[24];
    t.put(std::string_view(digits, static_cast<std::size_t>(put_min_int(digits, int_value{v.mag, false}))));
    t.put(" lies outside the 32-bit range of an index.");
    tably_error(c, 1, std::string_view(text, t.n));
  }
  return static_cast<int32_t>(as_int64(v));
}

int32_t ix_at(ctx& c, int32_t k) {
  const vector_ref& ix = arrchk(c, data_array::ix);
  if (k < 1 || k > c.w.bndx) tably_error(c, 5, "ix", c.w.bndx);
  return index_value(c, ix, k - 1, "ix");
}

namespace {

// The engine calls running on this thread, innermost first.  A stop belongs
// to the outermost call on the record that stopped: the engine's own nested
// calls on the record (the input-error report and its closing $B) pass it
// on, while a call on another record (made by a sink, say) is outermost for
// its own record.
struct call_frame {
  const tably_ty* e;
  const call_frame* up;
};
thread_local const call_frame* innermost = nullptr;

bool in_call_on(const call_frame* f, const tably_ty& e) {
  for (; f; f = f->up)
    if (f->e == &e) return true;
  return false;
}

struct frame_guard {
  call_frame f;
  explicit frame_guard(const tably_ty& e) : f{&e, innermost} { innermost = &f; }
  ~frame_guard() { innermost = f.up; }
  frame_guard(const frame_guard&) = delete;
  frame_guard& operator=(const frame_guard&) = delete;
};

}  // namespace

call_ended run_call(tably_ty& e, std::string_view text, const tably_data& data) {
  frame_guard frame(e);
  work w;
  if (!start_call(e, w, text)) return {};
  w.rd = detail::reader(text);
  ctx c{e, w, data};
  try {
    scan(c);
  } catch (const call_ended& ended) {
    return ended;
  } catch (const stop_signal&) {
    // The record is left as after $B; the rest of the text is dropped.
    if (!in_call_on(frame.f.up, e)) reset_record(e);
    throw;
  }
  return {};
}

void tably_stoppable(tably_ty& e, std::string_view text, const tably_data& data) { run_call(e, text, data); }

void tably(tably_ty& e, tably_text text, const tably_data& data) {
  if (sink_running()) return;  // called from a line sink: refused (it could wait for itself)
  stop_signal stop;
  try {
    run_call(e, text.view(), data);
    return;
  } catch (const stop_signal& s) {
    if (in_call_on(innermost, e)) throw;
    stop = s;
  }
  call_stop_handler(stop);  // outside the catch: the handler may throw
}

}  // namespace tably_d_m
