// Error messages ($E), their closing with the dollar rules and the summary
// of a stopping message, and the input-error report.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

constexpr std::string_view etext =
    "$E48Error in inputs to tably.  The offending input text is near the end of:$C";

// A line assembled from pieces, written whole.
struct line {
  char s[600];
  std::size_t n = 0;
  line& operator<<(std::string_view t) {
    std::size_t k = std::min(t.size(), sizeof s - n);
    std::memcpy(s + n, t.data(), k);
    n += k;
    return *this;
  }
  line& operator<<(int64_t v) {
    char tmp[24];
    int k = put_min_int(tmp, v);
    return *this << std::string_view(tmp, static_cast<std::size_t>(k));
  }
  line& operator<<(char ch) { return *this << std::string_view(&ch, 1); }
  void write(int32_t unit) const { write_line(unit, s, n); }
};

void empty_line(int32_t unit) { write_line(unit, "", 0); }
void text_line(int32_t unit, std::string_view s) { write_line(unit, s.data(), s.size()); }

int32_t add_saturating(int32_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// The name of the record: the characters before the first one whose code is
// 32 or less, at most 32.
std::string_view name_of(const tably_ty& e) {
  std::size_t n = 0;
  while (n < sizeof e.ename && static_cast<unsigned char>(e.ename[n]) > 32) ++n;
  return {e.ename, n};
}

// The dollar rule, and for a closing stopping message the summary, the final
// line and the end of the program.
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
    flush_all_units();
    std::exit(0);
  }
  if (k != 0) write_line(e.eunit, rule, static_cast<std::size_t>(k));
}

}  // namespace

bool dir_E(ctx& c) {
  tably_ty& e = c.e;
  work& w = c.w;
  if (e.lentry < 0) {
    finish_table(c);
    e.lentry = 1;
  }
  if (w.lbuf > 0) {
    write_buffer_line(c);
    tably_error(c, 1, "$E must be the first thing in text.");
  }
  if (w.ntext + 2 > w.lentxt) tably_error(c, 4, " ");
  char c1 = at(c, w.ntext + 1), c2 = at(c, w.ntext + 2);
  w.ntext += 2;
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (!digit(c1) || !digit(c2)) tably_error(c, 1, "Two digits must follow a $E");
  int32_t s = c1 - '0', p = std::max(s, c2 - '0');
  int32_t index = 0;
  if (c.d.ix) {
    index = c.d.ix->empty() ? 0 : (*c.d.ix)[0];  // an empty ix gives index 0
  } else if (s > 0 && c.d.idat) {
    arrchk(c, "Iidat");
    if (w.bndi > 0) {
      index = (*c.d.idat)[0];
      w.nidat = 1;
    }
  }
  e.tbrk[0] = s;
  e.tbrk[1] = p;
  e.tbrk[2] = index;
  if (s <= e.lstop) {
    int64_t seriousness = std::abs(int64_t{index}) + 1000 * (p + 10 * s);
    e.maxerr = static_cast<int32_t>(std::max<int64_t>(e.maxerr, std::min<int64_t>(seriousness, INT32_MAX)));
  }
  if (p <= e.lprint) {
    if (c.text.find("$C") != std::string_view::npos) e.lentry = 5;
    return true;
  }
  e.lentry = s > e.lstop ? 3 : 2;
  if (s != 0) {
    empty_line(e.eunit);
    e.ounit = e.eunit;
    err_head(c);
    line h;
    h << name_of(e) << " reports error: Stop level=" << int64_t{s} << " Print level=" << int64_t{p}
      << " Error index=" << int64_t{index};
    h.write(e.eunit);
  }
  return false;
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

void tably_error(ctx& c, int32_t ierr, std::string_view errtxt) {
  tably_ty& e = c.e;
  work& w = c.w;
  const int32_t lenlin = clamp_lenlin(e.lenlin);  // the line length the text was printed with
  // A table open at an input error is finished first, so that its breaks
  // are not mixed with the levels of the report.
  if (e.lentry < 0) {
    finish_table(c);
    e.lentry = 1;
  }
  const int32_t len = static_cast<int32_t>(std::min<std::size_t>(c.text.size(), INT32_MAX - 8));
  int32_t j = std::min(w.ntext + 2, len);
  int32_t i = j - 1 > lenlin ? j - lenlin : 1;
  const int32_t saved = e.lentry;
  e.lentry = 0;
  if (w.lbuf > 0) {
    empty_line(e.eunit);
    empty_line(e.eunit);
    text_line(e.eunit, "Was getting ready to output:");
    write_line(e.eunit, w.buf, static_cast<std::size_t>(w.lbuf));
  }
  tably(e, etext);
  line x;
  x << '"';
  if (j >= i) x << c.text.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - i + 1));
  x << '"';
  x.write(e.eunit);
  text_line(e.eunit, "All of text");
  write_line(e.eunit, c.text.data(), c.text.size());
  line d;
  std::string_view rest = errtxt.size() > 1 ? errtxt.substr(1) : std::string_view{};
  char first = errtxt.empty() ? ' ' : errtxt[0];
  switch (ierr) {
    case 1: d << errtxt; break;
    case 2: d << '$' << first << " used, but the call does not contain " << rest; break;
    case 4: d << "Attempt to access text past the end"; break;
    case 5: d << "Requested data is above upper bound " << int64_t{w.errdat} << " of " << errtxt; break;
    case 6: d << "$Z" << first << " requests data beyond the size of " << rest; break;
    case 7: d << errtxt << " used with no format defined"; break;
    case 8: {
      d << "Sizes of idat and rdat are " << int64_t{w.bndi} << " and " << int64_t{w.bndr} << ".";
      d.write(e.eunit);
      d = line{};
      d << "They must be equal for sparse output.";
      break;
    }
    case 9: {
      d << "Bit strings require " << int64_t{w.nwords}
        << " words, but the space n idat for this vector of bit strings";
      d.write(e.eunit);
      d = line{};
      d << " is" << int64_t{w.bndi} - w.nidat << " which is not a multiple of " << int64_t{w.nwords} << ".";
      break;
    }
    case 10: {
      d << "Current numbers require a line length of " << int64_t{w.neg} << " but your line length is only "
        << int64_t{lenlin} << ".";
      d.write(e.eunit);
      d = line{};
      d << "Increase the line length or decrease the number of digits.";
      break;
    }
    case 11: d << errtxt << w.c << "."; break;
    default: break;
  }
  if (ierr != 3 && ierr >= 1 && ierr <= 11) d.write(e.eunit);
  tably(e, "$B");
  e.lentry = saved;
  e.ounit = e.munit;
  e.errcnt = add_saturating(e.errcnt, 1000000);
  w.ntext = len + 1;
  w.lbuf = 0;
  throw call_ended{};
}

}  // namespace tably_d_m
