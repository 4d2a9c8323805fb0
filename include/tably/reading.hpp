// tably: reading directive texts.
//
// The one reader of the directive language.  The engine reads every text
// through it, with its data, and check_text (tably.hpp) runs it on a text
// alone, at compile time or at run time: what a directive is, where its
// arguments end and which syntax errors it has are decided here and nowhere
// else.  Everything is constexpr, allocates nothing and never throws: a
// reading step returns the input error it finds, and its caller reports it
// (the engine) or records it (the checker).
//
// Included by tably.hpp.  Its names live in tably_d_m::detail: they serve
// the engine and the compile-time check of literal texts and are not part
// of the library's interface (check_text, text_problem, tably_text and
// unchecked in tably.hpp are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tably/utf8.hpp"

namespace tably_d_m::detail {

// The texts of the input errors a text can have.  The list is a macro so
// that a literal text rejected at compile time can name its message in the
// compiler's diagnostic (see reject below); it is defined and undefined in
// this header.
#define TABLY_TEXT_MESSAGES(X)                                                                    \
  X(bad_dollar, "Following a $, must be A-Z, y, 0-9 or a $.  You have a ")                        \
  X(bad_count, "J, G, F, T or ' ' must follow a $X.  You have a ")                                \
  X(lone_o, "$O is only allowed as part of vector or matrix output.")                             \
  X(e_first, "$E must be the first thing in text.")                                               \
  X(e_digits, "Two digits must follow a $E")                                                      \
  X(f_letter, "Letter following $F must be 'I', 'F', 'E' or 'D'.  You have a ")                   \
  X(f_width, "Field width for a format statement must be > 0")                                    \
  X(f_text, "Problem with text of user format.")                                                  \
  X(q_letter, "Letter following $Q must a B, O or Z.  You have a ")                               \
  X(q_form, "Second letter following $Q must be an I or a W.  You have a ")                       \
  X(z_letter, "An R, F, G, V, or A, must follow $Z.  You have a ")                                \
  X(zf_letter, "Format letter for $ZF must be 'F', 'E', or 'D'.  You have a ")                    \
  X(m_nine, "Headings can have at most 9 characters")                                             \
  X(m_confused, "Confused by text following $O")                                                  \
  X(m_missing, "$O missing in matrix format")                                                     \
  X(h_room, "$H text has insufficient room for heading")                                          \
  X(h_just,                                                                                       \
    "C, R, or L (upper case) must be used for column justification and text terminated with the " \
    "special character.  You have a ")                                                            \
  X(h_no_end,                                                                                     \
    "$H text does not end with character following the $H, or no space for heading info. after "  \
    "the special character.")                                                                     \
  X(no_format_g, "G")                                                                             \
  X(no_format_j, "J")                                                                             \
  X(no_format_z, "$ZG (or F)")

namespace msg {
#define TABLY_DEFINE_MESSAGE(name, text) inline constexpr std::string_view name = text;
TABLY_TEXT_MESSAGES(TABLY_DEFINE_MESSAGE)
#undef TABLY_DEFINE_MESSAGE
}  // namespace msg

// Declared, never defined, and not constexpr: a literal text with an input
// error calls it while it is checked at compile time, so the program does
// not compile, and the compiler's message shows the call with the error's
// text (GCC in the lines of the call, clang with the values of its
// arguments).
void input_error_in_literal_text(const char* detail, int32_t ierr, char you_have, int32_t position);

constexpr void literal_text_error(const char* detail, int32_t ierr, char you_have,
                                  int32_t position) {
  if (ierr != 0) input_error_in_literal_text(detail, ierr, you_have, position);
}

// Text after $B, which the engine never looks at: a literal with some does
// not compile either (a text that is not a literal is printed as before).
void text_in_literal_after_B(const char* detail, int32_t position);
constexpr void reject_text_after_B(int32_t position) {
  if (position > 0) text_in_literal_after_B("Text after $B is never printed", position);
}

// Texts are read with 32-bit positions; a longer text is read as if it
// ended there.
constexpr int32_t text_size(std::size_t n) {
  return n < static_cast<std::size_t>(INT32_MAX - 8) ? static_cast<int32_t>(n) : INT32_MAX - 8;
}

constexpr bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// An input error found while reading: its number, the text position
// consumed when it was found (ntext), its text and the character that an
// error 11 quotes.
struct problem {
  int32_t ierr = 0;  // 0: none
  int32_t position = 0;
  std::string_view errtxt{};
  char c = ' ';
  // The offending character as the report quotes it: the whole UTF-8
  // sequence when c starts one in the text, so the detail line stays valid
  // UTF-8; empty: c alone.
  std::string_view quoted{};
  constexpr explicit operator bool() const { return ierr != 0; }
};

// A line of a report, written into a caller's characters; what passes the
// room is dropped.
struct line_writer {
  char* out;
  std::size_t room;
  std::size_t n = 0;
  constexpr line_writer& put(std::string_view s) {
    for (const char ch : s)
      if (n < room) out[n++] = ch;
    return *this;
  }
  constexpr line_writer& put(char ch) { return put(std::string_view(&ch, 1)); }
  // An integer in its shortest form.
  constexpr line_writer& put(int64_t v) {
    char digits[24] = {};
    int k = 0;
    uint64_t a = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
      digits[k++] = static_cast<char>('0' + a % 10);
      a /= 10;
    } while (a != 0);
    if (v < 0) put('-');
    while (k > 0) put(digits[--k]);
    return *this;
  }
};

// The detail line of an input error that the reader finds: ierr 1, 4, 7
// and 11 (the engine writes those of the data errors itself).  Returns its
// length; 0 for the others.
constexpr std::size_t detail_line(int32_t ierr, std::string_view errtxt, char c, char* out,
                                  std::size_t room) {
  line_writer d{out, room};
  switch (ierr) {
    case 1: d.put(errtxt); break;
    case 4: d.put("Attempt to access text past the end"); break;
    case 7: d.put(errtxt).put(" used with no format defined"); break;
    case 11: d.put(errtxt).put(c).put('.'); break;
    default: break;
  }
  return d.n;
}

constexpr std::size_t detail_line(const problem& p, char* out, std::size_t room) {
  if (p.ierr == 11 && !p.quoted.empty()) {
    line_writer d{out, room};
    d.put(p.errtxt).put(p.quoted).put('.');
    return d.n;
  }
  return detail_line(p.ierr, p.errtxt, p.c, out, room);
}

constexpr void reject(const problem& p) {
  if (p.ierr == 4)
    literal_text_error("Attempt to access text past the end", p.ierr, p.c, p.position);
  if (p.errtxt == msg::no_format_g)
    literal_text_error("G used with no format defined", p.ierr, p.c, p.position);
  if (p.errtxt == msg::no_format_j)
    literal_text_error("J used with no format defined", p.ierr, p.c, p.position);
  if (p.errtxt == msg::no_format_z)
    literal_text_error("$ZG (or F) used with no format defined", p.ierr, p.c, p.position);
#define TABLY_REJECT(name, text) \
  if (p.errtxt == msg::name) literal_text_error(text, p.ierr, p.c, p.position);
  TABLY_TEXT_MESSAGES(TABLY_REJECT)
#undef TABLY_REJECT
}

#undef TABLY_TEXT_MESSAGES

// The reader: a text, the last position consumed (ntext, 1-based, 0 before
// the first character) and the last position that will be read (lentxt:
// the text's length, shortened by $K and, while a heading column is read,
// set to the next special character).
struct reader {
  std::string_view text{};
  int32_t ntext = 0;
  int32_t lentxt = 0;

  constexpr reader() = default;
  constexpr explicit reader(std::string_view t) : text(t), lentxt(text_size(t.size())) {}

  constexpr int32_t length() const { return text_size(text.size()); }
  // The character at position p (1 <= p <= length()).
  constexpr char at(int32_t p) const { return text.data()[p - 1]; }
  // The character k places after ntext; the caller made sure it is there.
  constexpr char peek(int32_t k = 1) const { return at(ntext + k); }
  constexpr char cur() const { return at(ntext); }
  constexpr char next() { return at(++ntext); }
  // True when k more characters lie within lentxt.
  constexpr bool left(int32_t k) const { return ntext + k <= lentxt; }
  // True when the next characters, within lentxt, are a then b.
  constexpr bool next_are(char a, char b) const { return left(2) && peek(1) == a && peek(2) == b; }
  // Consumes the next character when it is ch.
  constexpr bool take(char ch) {
    if (!left(1) || peek() != ch) return false;
    ++ntext;
    return true;
  }
  // Consumes the next characters when they are s.
  constexpr bool take(std::string_view s) {
    const auto n = static_cast<int32_t>(s.size());
    if (!left(n)) return false;
    for (int32_t k = 0; k < n; ++k)
      if (text.data()[ntext + k] != s[static_cast<std::size_t>(k)]) return false;
    ntext += n;
    return true;
  }
  // The character at position p (p <= to): the whole UTF-8 sequence when a
  // well-formed one starts there and ends by position `to`, else the byte.
  constexpr std::string_view char_at(int32_t p, int32_t to) const {
    const char* at_p = text.data() + (p - 1);
    if (static_cast<unsigned char>(*at_p) < 0x80) return {at_p, 1};
    const std::string_view s =
        text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(to - p + 1));
    const std::string_view q = utf8::sequence(s);
    return q.empty() ? s.substr(0, 1) : q;
  }

  // A signed count after ntext: an optional minus sign, then digits within
  // lentxt.  ntext ends on the last character read (the last digit, the
  // sign, or unchanged); no digits give 0.  Counts saturate.
  constexpr int32_t getint() {
    if (ntext >= lentxt) return 0;
    int32_t sign = 1;
    if (text.data()[ntext] == '-') {
      sign = -1;
      ++ntext;
    }
    return sign * digits();
  }
  // Digits only, saturating.
  constexpr int32_t digits() {
    const char* s = text.data();
    int64_t v = 0;
    while (ntext < lentxt && is_digit(s[ntext])) {
      v = 10 * v + (s[ntext++] - '0');
      if (v > INT32_MAX) v = INT32_MAX;
    }
    return static_cast<int32_t>(v);
  }

  // The first position p >= from at which `what` stands whole within
  // positions from .. to (to at most the text's length); 0 when there is
  // none.  Plain loops over the characters: they are what the check at
  // compile time spends its steps on.
  constexpr int32_t find(std::string_view what, int32_t from, int32_t to) const {
    if (to > length()) to = length();
    if (from < 1) from = 1;
    const auto n = static_cast<int32_t>(what.size());
    if (n == 1) return find(what[0], from, to);
    const char* s = text.data();
    const char* w = what.data();
    for (int32_t p = from; p + n - 1 <= to; ++p) {
      if (s[p - 1] != w[0]) continue;
      int32_t k = 1;
      while (k < n && s[p - 1 + k] == w[k]) ++k;
      if (k == n) return p;
    }
    return 0;
  }
  constexpr int32_t find(char ch, int32_t from, int32_t to) const {
    if (to > length()) to = length();
    const char* s = text.data();
    for (int32_t p = from < 1 ? 1 : from; p <= to; ++p)
      if (s[p - 1] == ch) return p;
    return 0;
  }

  // An error 11 quoting the character ch (taken from the text), wherever it
  // stands; an empty ch is quoted as a NUL.
  constexpr problem fail_quoting(int32_t ierr, std::string_view errtxt, std::string_view ch) const {
    return {ierr, ntext, errtxt, ch.empty() ? '\0' : ch[0],
            ch.size() > 1 ? ch : std::string_view{}};
  }
  constexpr problem fail(int32_t ierr, std::string_view errtxt, char c = ' ') const {
    problem p{ierr, ntext, errtxt, c, {}};
    if (ntext >= 1 && ntext <= length() && at(ntext) == c)
      p.quoted = utf8::sequence(text.substr(static_cast<std::size_t>(ntext - 1)));
    return p;
  }
};

// ---- Reading steps.  Each starts with ntext on the character named in its
// comment and leaves ntext on the last character that belongs to it.

// The dollar sign of a directive is the character after ntext: ntext moves
// to the character after the dollar sign.  A text ending in the dollar sign
// has none.
constexpr problem enter_directive(reader& rd) {
  rd.ntext += 2;
  if (rd.ntext > rd.lentxt) {
    rd.ntext = rd.lentxt;
    return rd.fail(4, " ");
  }
  return {};
}

// A character after "$" that starts no directive (ntext on it).
constexpr problem bad_directive(const reader& rd) { return rd.fail(11, msg::bad_dollar, rd.cur()); }

// A count (ntext on its first digit) and the character after it, which says
// what it counts: blanks, the tab spacing, or the values of $F, $G, $J.
struct count_read {
  int32_t n = 0;
  char letter = ' ';
  problem p{};
};
constexpr count_read read_count(reader& rd) {
  count_read r;
  --rd.ntext;
  r.n = rd.getint();
  if (rd.ntext >= rd.lentxt) {
    r.p = rd.fail(4, " ");
    return r;
  }
  r.letter = rd.next();
  switch (r.letter) {
    case ' ':
    case 'T':
    case 'F':
    case 'G':
    case 'J': break;
    default: r.p = rd.fail(11, msg::bad_count, r.letter);
  }
  return r;
}

// The stop and print levels after $E (ntext on the E).
struct e_levels {
  int32_t s = 0;
  int32_t p = 0;
  problem pr{};
};
constexpr e_levels read_e_levels(reader& rd) {
  e_levels r;
  if (!rd.left(2)) {
    r.pr = rd.fail(4, " ");
    return r;
  }
  const char c1 = rd.peek(1), c2 = rd.peek(2);
  rd.ntext += 2;
  if (!is_digit(c1) || !is_digit(c2)) {
    r.pr = rd.fail(1, msg::e_digits);
    return r;
  }
  r.s = c1 - '0';
  r.p = c2 - '0' > r.s ? c2 - '0' : r.s;
  return r;
}

// The digits setting after $D (ntext on the D): k, or the default when no
// digit is written ("$D", "$D-").
struct digits_read {
  int32_t k = 0;
  bool restore = false;
};
constexpr digits_read read_digits_setting(reader& rd) {
  digits_read r;
  r.k = rd.getint();
  r.restore = r.k == 0 && rd.cur() != '0';
  return r;
}

// A user format spec: the letter I, F, E or D, the width as written and the
// digits after the point (decimals; for I the least number of digits).
struct spec_read {
  char letter = 0;
  int32_t w = 0;
  int32_t d = 0;
  problem p{};
};

// The width after the letter at ntext.
constexpr int32_t read_width(reader& rd, problem& p) {
  const int32_t w = rd.getint();
  if (w < 1) p = rd.fail(1, msg::f_width);
  return w;
}

// "Iw" or "Iw.m" (ntext on the I).
constexpr spec_read read_int_spec(reader& rd) {
  spec_read r;
  r.letter = 'I';
  r.w = read_width(rd, r.p);
  if (r.p) return r;
  if (rd.take('.')) r.d = rd.digits();
  return r;
}

// "Fw.d", "Ew.d" or "D" (ntext on the letter).
constexpr spec_read read_real_spec(reader& rd) {
  spec_read r;
  r.letter = rd.cur();
  if (r.letter == 'D') return r;
  if (r.letter != 'F' && r.letter != 'E') {
    r.p = rd.fail(11, msg::f_letter, r.letter);
    return r;
  }
  r.w = read_width(rd, r.p);
  if (r.p) return r;
  if (!rd.take('.')) {
    r.p = rd.fail(1, msg::f_text);
    return r;
  }
  r.d = rd.digits();
  return r;
}

// The spec of $F (ntext on the F).
constexpr spec_read read_user_format(reader& rd) {
  if (rd.ntext >= rd.lentxt) return {0, 0, 0, rd.fail(4, " ")};
  return rd.next() == 'I' ? read_int_spec(rd) : read_real_spec(rd);
}

// The letter after $Z (ntext on the Z): R, F, G, V or A.
struct letter_read {
  char letter = 0;
  problem p{};
};
constexpr letter_read read_complex_letter(reader& rd) {
  if (rd.ntext >= rd.lentxt) return {0, rd.fail(4, " ")};
  const char letter = rd.next();
  switch (letter) {
    case 'R':
    case 'F':
    case 'G':
    case 'V':
    case 'A': return {letter, {}};
    default: return {letter, rd.fail(11, msg::z_letter, letter)};
  }
}

// The specs of $ZF (ntext on the F): one for both parts, or two separated
// by a comma.
struct complex_format_read {
  spec_read re{}, im{};
  problem p{};
};
constexpr spec_read read_complex_spec(reader& rd) {
  if (rd.ntext >= rd.lentxt) return {0, 0, 0, rd.fail(4, " ")};
  const char letter = rd.next();
  if (letter != 'F' && letter != 'E' && letter != 'D')
    return {letter, 0, 0, rd.fail(11, msg::zf_letter, letter)};
  return read_real_spec(rd);
}
constexpr complex_format_read read_complex_format(reader& rd) {
  complex_format_read r;
  r.re = read_complex_spec(rd);
  r.im = r.re;
  if (!r.re.p && rd.take(',')) r.im = read_complex_spec(rd);
  r.p = r.re.p ? r.re.p : r.im.p;
  return r;
}

// The two letters after $Q (ntext on the Q): the base (B, O, Z, with 1, 3, 4
// bits per digit) and the form (I a single string, V a vector).
struct bits_read {
  char letter = 0;
  int32_t dlen = 1;
  char form = 0;
  problem p{};
};
constexpr bits_read read_bits(reader& rd) {
  bits_read r;
  if (!rd.left(2)) {
    r.p = rd.fail(4, " ");
    return r;
  }
  r.letter = rd.next();
  switch (r.letter) {
    case 'B': r.dlen = 1; break;
    case 'O': r.dlen = 3; break;
    case 'Z': r.dlen = 4; break;
    default: r.p = rd.fail(11, msg::q_letter, r.letter); return r;
  }
  r.form = rd.next();
  if (r.form != 'I' && r.form != 'V') r.p = rd.fail(11, msg::q_form, r.form);
  return r;
}

// The "$O" option right after a vector directive (ntext on its letter),
// recognised only with at least one character after the "O": the index of
// the array's first element; 1 without the option or without digits.
constexpr int32_t read_vector_start(reader& rd) {
  if (!rd.left(3) || rd.peek(1) != '$' || rd.peek(2) != 'O') return 1;
  rd.ntext += 2;
  const int32_t v = rd.getint();
  return is_digit(rd.cur()) ? v : 1;
}

// The label settings of one matrix axis as its "$O" options give them:
// prefix width kr1 (-1 for text labels), suffix width kr2 (the label width
// of text labels), krm (the position just before the first label text, 0
// when there is none) and the index offset iadjust.
struct axis_spec {
  int32_t kr1 = 4;
  int32_t kr2 = 0;
  int32_t krm = 0;
  int64_t iadjust = 0;
};

inline constexpr int32_t max_label_text = 9;  // widest prefix plus suffix

// A width digit at position p.
constexpr int32_t width_digit(const reader& rd, int32_t p, problem& pr) {
  if (p > rd.lentxt || !is_digit(rd.at(p))) {
    pr = rd.fail(1, msg::m_confused);
    return 0;
  }
  return rd.at(p) - '0';
}

// The label options of one axis (ntext on the character before its "$O").
// Without "$O" there (and four characters from ntext on) the defaults stay
// and nothing is read.  ntext ends on the "O" of the "$O" that ends it.
constexpr problem read_axis(reader& rd, axis_spec& a) {
  const int32_t p = rd.ntext;
  if (p + 4 > rd.lentxt || rd.at(p + 1) != '$' || rd.at(p + 2) != 'O') return {};
  rd.ntext = p + 2;
  if (rd.left(1) && (rd.peek() == '-' || is_digit(rd.peek())))
    a.iadjust = static_cast<int64_t>(rd.getint()) - 1;
  const int32_t lpos = rd.ntext + 1;  // the option letter
  if (lpos > rd.lentxt) return rd.fail(1, msg::m_confused);
  const char letter = rd.at(lpos);
  problem pr;
  if (letter != '$') {
    if (letter != ' ' && letter != '<' && letter != '>' && letter != '|')
      return rd.fail(1, msg::m_confused);
    if (letter == '|') rd.ntext = lpos;  // the bar is consumed before its widths are read
    const int32_t d = width_digit(rd, lpos + 1, pr);
    if (pr) return pr;
    a.krm = lpos + 1;
    switch (letter) {
      case ' ':
        a.kr1 = -1;
        a.kr2 = d;
        break;
      case '<':
        a.kr1 = 0;
        a.kr2 = d;
        break;
      case '>':
        a.kr1 = d;
        a.kr2 = 0;
        break;
      default: {
        const int32_t e = width_digit(rd, lpos + 2, pr);
        if (pr) return pr;
        a.krm = lpos + 2;
        a.kr1 = d;
        a.kr2 = e;
        if (d + e > max_label_text) return rd.fail(1, msg::m_nine);
      }
    }
  }
  // The options end at the first "$O" from their option letter on.
  const int32_t q = rd.find("$O", lpos, rd.lentxt);
  if (q == 0) return rd.fail(1, msg::m_missing);
  rd.ntext = q + 1;
  return {};
}

// What follows a matrix directive (ntext on its letter): "$T" for the
// transpose, then the options of the columns and of the rows.  ntext ends
// on the last character of them (the letter, the T, or the "O" that closes
// the options).
struct matrix_read {
  bool trans = false;
  axis_spec cols{};
  axis_spec rows{};
  problem p{};
};
constexpr matrix_read read_matrix(reader& rd) {
  matrix_read r;
  if (rd.next_are('$', 'T')) {
    r.trans = true;
    rd.ntext += 2;
  }
  const int32_t start = rd.ntext;
  r.p = read_axis(rd, r.cols);
  if (r.p) return r;
  if (rd.ntext != start) rd.ntext -= 2;  // that "$O" opens the row options
  r.p = read_axis(rd, r.rows);
  return r;
}

// $H at the start of a line (ntext on the H): false when fewer than six
// characters follow, and the call ends (ntext goes to lentxt); otherwise the
// special character is consumed, whole (a UTF-8 character is one).
struct heading_read {
  bool started = false;
  std::string_view csh{};
};
constexpr heading_read begin_heading(reader& rd) {
  if (rd.lentxt - rd.ntext < 6) {
    rd.ntext = rd.lentxt;
    return {};
  }
  const std::string_view csh = rd.char_at(rd.ntext + 1, rd.lentxt);
  rd.ntext += static_cast<int32_t>(csh.size());
  return {true, csh};
}

// The next column of a heading (ntext on the special character before
// it): lentxt becomes the position of the next special character (its last
// byte; up to the heading's end lentxth) so that the scan collects the
// column text up to there.  A column: its width as written (0 when none)
// and its justification letter, a whole character as written (empty when
// the digits run up to the special character).  Complete: the special
// character ends the text (the caller then ends the scan).  Otherwise the
// heading is malformed.
struct column_read {
  enum class kind : uint8_t { column, complete, bad };
  kind k = kind::column;
  int32_t width = 0;
  std::string_view hj{};
  problem p{};
};
constexpr column_read read_column_spec(reader& rd, std::string_view csh, int32_t lentxth) {
  column_read r;
  const int32_t next = rd.find(csh, rd.ntext + 1, lentxth);
  rd.lentxt = next ? next + static_cast<int32_t>(csh.size()) - 1 : rd.ntext;
  if (rd.lentxt - rd.ntext - static_cast<int32_t>(csh.size()) >= 2) {  // width, justification, text
    r.width = rd.getint();
    if (rd.ntext < rd.lentxt) {
      r.hj = rd.char_at(rd.ntext + 1, rd.lentxt);
      rd.ntext += static_cast<int32_t>(r.hj.size());
    }
    return r;
  }
  if (rd.lentxt == lentxth) {
    r.k = column_read::kind::complete;
    return r;
  }
  rd.lentxt = lentxth;
  r.k = column_read::kind::bad;
  r.p = rd.fail(1, msg::h_no_end);
  return r;
}

// The most significant digits a real is printed with: a digits setting
// ($D, fpprec) above it is used as max_digits, by the automatic fields, $D
// and heading columns alike.
inline constexpr int32_t max_digits = 16;
constexpr int32_t capped_digits(int32_t kdf) { return kdf < max_digits ? kdf : max_digits; }

// The width of a heading column: as written, or room for a number in kdf
// digits (capped) when none is written.
constexpr int32_t column_width(int32_t width, int32_t kdf) {
  return width != 0 ? width : capped_digits(kdf) + 8;
}
inline constexpr int32_t widest_default_column = max_digits + 8;

// The checks of a heading column whose text of k characters has been
// collected: too long for its width hlen, or a justification letter other
// than C, R, L.  An empty text ends the heading.
struct column_verdict {
  bool ends = false;
  problem p{};
};
constexpr bool is_justification(std::string_view hj) {
  return hj.size() == 1 && (hj.data()[0] == 'C' || hj.data()[0] == 'R' || hj.data()[0] == 'L');
}
constexpr column_verdict check_column(const reader& rd, int32_t k, int32_t hlen,
                                      std::string_view hj) {
  if (k > hlen) return {false, rd.fail(1, msg::h_room)};
  if (k == 0) return {true, {}};
  if (!is_justification(hj)) return {false, rd.fail_quoting(11, msg::h_just, hj)};
  return {};
}

}  // namespace tably_d_m::detail
