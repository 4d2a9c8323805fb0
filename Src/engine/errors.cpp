// Error messages ($E), their closing with the dollar rules and the summary
// of a stopping message, and the input-error report.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/engine.hpp"
#include "engine/names.hpp"
#include "engine/stop.hpp"
#include "engine/utf8.hpp"

namespace tably_d_m {

namespace {

constexpr std::string_view etext =
    "$E48Error in inputs to tably.  The offending input text is near the end of:$C";

// A line assembled from pieces, written whole.
struct line {
  char s[600];
  std::size_t n = 0;
  template <class T>
  line& operator<<(T v) {
    detail::line_writer out{s, sizeof s, n};
    out.put(v);
    n = out.n;
    return *this;
  }
  void write(int32_t unit) const { write_line(unit, s, n); }
};

void empty_line(int32_t unit) { write_line(unit, "", 0); }
void text_line(int32_t unit, std::string_view s) { write_line(unit, s.data(), s.size()); }

int32_t add_saturating(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The dollar rule, and for a closing stopping message the summary, the final
// line and the stop (handed to the outermost call, which calls the handler).
void err_head(ctx& c) {
  tably_ty& e = c.e;
  char rule[lbufmax];
  int32_t k = e.tbrk[0] > 0 ? clamp_lenlin(e.lenlin) : 0;
  std::memset(rule, '$', static_cast<std::size_t>(k));
  if (e.lentry == 4) {
    if (e.maxerr == 0) {
      text_line(e.eunit, "There have been no errors prior to this one.");
    } else {
      line a;
      a << "Previously there have been " << int64_t{e.errcnt}
        << " error messages.  The most serious had a";
      a.write(e.eunit);
      line b;
      b << "stop index of " << int64_t{e.maxerr / 10000} << ", a print index of "
        << int64_t{(e.maxerr % 10000) / 1000} << ", and an |error index| of "
        << int64_t{e.maxerr % 1000};
      b.write(e.eunit);
    }
    char fin[lbufmax];
    std::memset(fin, '$', sizeof fin);
    std::memcpy(fin + 4, " Fatal error -- Program stopped. ", 33);
    write_line(e.eunit, fin, static_cast<std::size_t>(k));
    (void)flush_all_units();  // a failed flush is kept as its unit's error
    stop_program(e);
  }
  if (k != 0) write_line(e.eunit, rule, static_cast<std::size_t>(k));
}

}  // namespace

bool dir_E(ctx& c) {
  tably_ty& e = c.e;
  work& w = c.w;
  if (e.lentry < 0) {
    // The table's section width is no longer in force once the table is
    // finished: the message is framed at the record's line length.
    finish_table(c);
    e.lentry = 1;
    e.lenlin = clamp_lenlin(e.line_len);
  }
  if (w.nbuf > 0) {
    write_buffer_line(c);
    tably_error(c, 1, detail::msg::e_first);
  }
  const detail::e_levels levels = detail::read_e_levels(w.rd);
  if (levels.pr) tably_error(c, levels.pr);
  const int32_t s = levels.s, p = levels.p;
  int32_t index = 0;
  if (c.d.ix.present()) {
    const vector_ref& ix = arrchk(c, data_array::ix);
    index = w.bndx > 0 ? index_value(c, ix, 0, "ix") : 0;  // an empty ix gives index 0
  } else if (s > 0 && c.d.idat.present()) {
    const vector_ref& idat = arrchk(c, data_array::idat);
    if (w.bndi > 0) {
      index = index_value(c, idat, 0, "idat");
      w.nidat = 1;
    }
  }
  e.tbrk[0] = s;
  e.tbrk[1] = p;
  e.tbrk[2] = index;
  if (s <= e.lstop) {
    int64_t seriousness = std::abs(int64_t{index}) + 1000 * (p + 10 * s);
    e.maxerr = static_cast<int32_t>(
        std::max<int64_t>(e.maxerr, std::min<int64_t>(seriousness, INT32_MAX)));
  }
  if (p <= e.lprint) {
    if (w.rd.text.find("$C") != std::string_view::npos) e.lentry = 5;
    return true;
  }
  e.lentry = s > e.lstop ? 3 : 2;
  if (s != 0) {
    empty_line(e.eunit);
    e.ounit = e.eunit;
    err_head(c);
    line h;
    h << header_name(e) << " reports error: Stop level=" << int64_t{s}
      << " Print level=" << int64_t{p} << " Error index=" << int64_t{index};
    h.write(e.eunit);
  }
  return false;
}

void finish_open(tably_ty& e) {
  if (e.lentry == 3) {
    // A stopping message cut short by another stop: its closing rule.
    if (e.tbrk[0] > 0) {
      char rule[lbufmax];
      const int32_t k = clamp_lenlin(e.lenlin);
      std::memset(rule, '$', static_cast<std::size_t>(k));
      write_line(e.eunit, rule, static_cast<std::size_t>(k));
    }
    empty_line(e.eunit);
    reset_record(e);
    return;
  }
  if (e.lentry < 0 || e.lentry == 2 || e.lentry == 5) {
    // As $B would: the debug level must not skip it.
    const int32_t dblev = e.dblev;
    e.dblev = 1;
    run_call(e, "$B", {});
    e.dblev = dblev;
  }
  reset_record(e);
}

void close_message(ctx& c) {
  tably_ty& e = c.e;
  ++e.lentry;
  err_head(c);
  e.lentry = 1;
  empty_line(e.eunit);
  e.errcnt = add_saturating(e.errcnt, 1);
  e.ounit = e.munit;
}

namespace {

// The report, with `detail` writing its detail lines.
template <class Detail>
[[noreturn]] void report(ctx& c, int32_t ierr, Detail detail) {
  tably_ty& e = c.e;
  work& w = c.w;
  const std::string_view text = w.rd.text;
  const int32_t ntext = w.rd.ntext;
  const int32_t lenlin = clamp_lenlin(e.lenlin);  // the line length the text was printed with
  // A table open at an input error is finished first, so that its breaks
  // are not mixed with the levels of the report.
  if (e.lentry < 0) {
    finish_table(c);
    e.lentry = 1;
  }
  const int32_t len = detail::text_size(text.size());
  int32_t j = std::min(ntext + 2, len);
  int32_t i = j - 1 > lenlin ? j - lenlin : 1;
  const int32_t saved = e.lentry;
  e.lentry = 0;
  if (w.nbuf > 0) {
    empty_line(e.eunit);
    empty_line(e.eunit);
    text_line(e.eunit, "Was getting ready to output:");
    write_line(e.eunit, w.buf, static_cast<std::size_t>(w.nbuf));
  }
  tably(e, etext);
  // The excerpt starts after a character its start would split, and ends
  // before one its end would split.
  const std::size_t from = utf8::start_at(text, static_cast<std::size_t>(i - 1));
  const std::size_t to = utf8::clip_back(text, static_cast<std::size_t>(std::max(j, 0)));
  line x;
  x << '"';
  if (to > from) x << text.substr(from, to - from);
  x << '"';
  x.write(e.eunit);
  text_line(e.eunit, "All of text");
  write_line(e.eunit, text.data(), text.size());
  detail(e.eunit);
  tably(e, "$B");
  e.lentry = saved;
  e.ounit = e.munit;
  e.errcnt = add_saturating(e.errcnt, 1000000);
  w.rd.ntext = len + 1;
  empty_buffer(w);
  throw call_ended{ierr, ntext};
}

}  // namespace

void tably_error(ctx& c, int32_t ierr, std::string_view errtxt, int64_t n1, int64_t n2) {
  report(c, ierr, [&](int32_t unit) {
    line d;
    switch (ierr) {
      case 8:
        d << "Sizes of idat and rdat are " << n1 << " and " << n2 << ".";
        d.write(unit);
        text_line(unit, "They must be equal for sparse output.");
        return;
      case 9:
        d << "Bit strings require " << n1
          << " words, but the space n idat for this vector of bit strings";
        d.write(unit);
        d = line{};
        d << " is" << n2 << " which is not a multiple of " << n1 << ".";
        d.write(unit);
        return;
      case 10:
        d << "Current numbers require a line length of " << n1 << " but your line length is only "
          << n2 << ".";
        d.write(unit);
        text_line(unit, "Increase the line length or decrease the number of digits.");
        return;
      case 3: return;
      case 2: {  // "$I used, but the call does not contain idat" from "Iidat"
        const std::string_view rest = errtxt.size() > 1 ? errtxt.substr(1) : std::string_view{};
        d << '$' << (errtxt.empty() ? ' ' : errtxt[0]) << " used, but the call does not contain "
          << rest;
        d.write(unit);
        return;
      }
      case 5:
        d << "Requested data is above upper bound " << n1 << " of " << errtxt;
        d.write(unit);
        return;
      case 6: {
        const std::string_view rest = errtxt.size() > 1 ? errtxt.substr(1) : std::string_view{};
        d << "$Z" << (errtxt.empty() ? ' ' : errtxt[0]) << " requests data beyond the size of "
          << rest;
        d.write(unit);
        return;
      }
      default:
        if (ierr < 1 || ierr > 11) return;
        d.n = detail::detail_line(ierr, errtxt, ' ', d.s, sizeof d.s);
        d.write(unit);
    }
  });
}

void tably_error(ctx& c, const detail::problem& p) {
  report(c, p.ierr, [&](int32_t unit) {
    line d;
    d.n = detail::detail_line(p, d.s, sizeof d.s);
    d.write(unit);
  });
}

}  // namespace tably_d_m
