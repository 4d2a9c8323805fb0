// Bit strings: $QBI, $QOI, $QZI print the next string of idat in binary,
// octal or hexadecimal; $QBV, $QOV, $QZV print all remaining strings as a
// vector with ordinal labels.
//
// A string spans w consecutive elements of idat, most significant first,
// with the bits of the element type in each: 31 for int32_t (the sign bit
// is never printed), 63 for int64_t, 32 for uint32_t, 64 for uint64_t, 7 and
// 8 for the 8-bit types, 15 and 16 for the 16-bit ones.  The bit count N
// comes from ix(1): N > 0 prints exactly N bits, N <= 0 (or no ix) leaves
// leading zero bits out, with at most |N| bits (the bits of one element when
// N is 0 or ix is absent).
//
// Long strings are cut into groups of 8 digits; a string that would run past
// the line is continued on further lines marked with "&".  Where the 250
// character buffer cannot take the next piece of a string (line lengths close
// to 250), the buffer is first emitted as an ordinary line (at the $H mark,
// at a blank, or whole), so a string of any width is written without ever
// overrunning the buffer.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "engine/engine.hpp"

namespace tably_d_m {

namespace {

constexpr char digit_chars[] = "0123456789ABCDEF";

// Everything needed to write strings of one $Q directive.
struct bit_layout {
  int32_t bz = 31;        // bits per element of idat
  char letter = 'B';
  int32_t dlen = 1;       // bits per digit
  int64_t w = 1;          // words per string
  int64_t s = 0;          // leading (zero) words passed over
  int32_t b = 1;          // bits printed from the first printed word
  int64_t p = 1;          // words printed
  int64_t nbits = 1;      // P: bits printed
  int64_t ndig = 1;       // D: digits printed
  int64_t width = 1;      // digits plus group blanks
  int64_t gsize = 1;      // digits in a full group
  int64_t g = 1;          // bits of the first group
  int64_t first_digits = 1;
  int64_t iw = 4;         // width of one string (plus the separating blank in a vector)
  int64_t vlabsz = 0;     // indentation of continuation lines
};

// Position of the highest set bit of stored bits v counted from 1; a bit
// above the bz printed ones (the sign bit of a negative value) counts bz;
// 0 for 0.
int32_t bitlen(uint64_t v, int32_t bz) {
  if (v == 0) return 0;
  if (bz < 64 && (v >> bz) != 0) return bz;
  return 64 - std::countl_zero(v);
}

// The stored bits of idat element k0 (0-based, within bndi).
uint64_t idat_at(const ctx& c, int64_t k0) { return stored_bits(int_at(c.d.idat, k0)); }

// Digits, groups and widths from b and p.
void finish_layout(bit_layout& L) {
  L.nbits = L.b + L.bz * (L.p - 1);
  L.ndig = (L.nbits - 1) / L.dlen + 1;
  if (L.ndig > 9) {
    L.width = L.ndig + (L.ndig - 1) / 8;
    L.gsize = 8;
    L.g = (L.nbits - 1) % (8 * L.dlen) + 1;
  } else {
    // A short string is one group: all its bits belong to the first group
    // (when a leading word of only a few bits is followed by a full word,
    // this keeps the string free of blanks, as its width says).
    L.width = L.ndig;
    L.gsize = L.ndig;
    L.g = L.nbits;
  }
  L.first_digits = (L.g - 1) / L.dlen + 1;
  L.iw = L.width + 3;
}

// Emits lines until n more characters fit the buffer.  Stops if a line
// makes no room, so it can never loop.
void room(ctx& c, int64_t n) {
  while (c.w.lbuf > 0 && c.w.lbuf + n > lbufmax) {
    const int32_t before = c.w.lbuf, len = c.e.lenlin;
    bufout(c);
    if (c.w.lbuf >= before && c.e.lenlin == len) break;  // a table's last section may only run on
  }
}

// Ends a line inside a string with " &" and writes it straight to the unit.
// With a nearly full buffer a line is emitted first to make room for the
// mark, so no line is ever longer than the 250-character buffer.
void write_continued(ctx& c) {
  room(c, 2);
  append(c, " &");
  write_buffer_line(c);
  c.w.linebrk = no_break_after;
}

// Reads the printed bits of one string, most significant first.
struct bit_reader {
  const ctx& c;
  int64_t first;  // index (0-based) of the first printed word
  int32_t b;
  int32_t bz;
  int64_t q = 0;  // next bit, 0 = most significant

  int take(int n) {
    int v = 0;
    for (int i = 0; i < n; ++i, ++q) {
      int64_t word, bit;
      if (q < b) {
        word = 0;
        bit = b - 1 - q;
      } else {
        word = 1 + (q - b) / bz;
        bit = bz - 1 - (q - b) % bz;
      }
      v = 2 * v + static_cast<int>((idat_at(c, first + word) >> bit) & 1u);
    }
    return v;
  }
};

void put_digits(ctx& c, bit_reader& r, const bit_layout& L, int64_t ndigits, bool first_group) {
  for (int64_t i = 0; i < ndigits; ++i) {
    int n = L.dlen;
    if (first_group && i == 0) {
      n = static_cast<int>(L.nbits % L.dlen);
      if (n == 0) n = L.dlen;
    }
    append_char(c, digit_chars[r.take(n)]);
  }
}

// Writes the string that starts at the cursor.
void bits_out(ctx& c, const bit_layout& L) {
  c.w.nidat += static_cast<int32_t>(L.s);
  bit_reader r{c, c.w.nidat, L.b, L.bz};

  const int64_t j = L.first_digits;
  int64_t pad = 0;
  if (c.e.lenlin < L.iw + L.vlabsz && j % 8 != 0) pad = 8 - j % 8;
  room(c, 2 + pad + j);
  append_char(c, L.letter);
  append_char(c, '"');
  append_blanks(c, static_cast<int32_t>(pad));
  put_digits(c, r, L, j, true);

  const int64_t groups = (L.ndig - j) / L.gsize;  // full groups after the first
  // A line is continued once another group would not fit; the limit stays
  // two characters inside the buffer so that the " &" mark always fits.
  const int32_t limit = std::min(c.e.lenlin, lbufmax - 2);
  for (int64_t k = 0; k < groups; ++k) {
    if (c.w.lbuf + 8 >= limit) {
      if (c.w.linebrk < c.w.lbuf) {
        bufout(c);
      } else {
        write_continued(c);
        append_char(c, '&');
        append_blanks(c, static_cast<int32_t>(std::max<int64_t>(0, L.vlabsz)));
      }
    }
    room(c, 1 + L.gsize);
    append_char(c, ' ');
    put_digits(c, r, L, L.gsize, false);
  }
  room(c, 1);
  append_char(c, '"');
  c.w.nidat += static_cast<int32_t>(L.p);
}

int32_t bit_count(ctx& c, int32_t bz) {
  if (!c.d.ix.present()) return -bz;
  const int32_t n = ix_at(c, 1);
  return n == 0 ? -bz : n;
}

void single_string(ctx& c, bit_layout& L, int64_t absn) {
  const int64_t c0 = c.w.nidat;
  for (L.s = 0;; ++L.s) {
    L.b = bitlen(idat_at(c, c0 + L.s), L.bz);
    if (L.b > 0 || L.s + 1 == L.w) break;
  }
  L.b = static_cast<int32_t>(std::min<int64_t>(L.b, absn - L.bz * (L.w - L.s - 1)));
}

void vector_strings(ctx& c, bit_layout& L, int64_t m) {
  const int64_t c0 = c.w.nidat;
  for (L.s = 0;; ++L.s) {
    uint64_t v = 0;
    for (int64_t k = 0; k < m; ++k) v |= idat_at(c, c0 + k * L.w + L.s);
    L.b = bitlen(v, L.bz);
    if (L.b > 0 || L.s + 1 == L.w) break;
  }
}

void put_vector(ctx& c, bit_layout& L, int64_t m) {
  L.iw += 1;
  char label[24];
  const auto lab_end = std::to_chars(label, label + sizeof label, m).ptr;
  const int32_t labwid = static_cast<int32_t>(lab_end - label);
  L.vlabsz = labwid + 2;

  if (c.w.lbuf > 0 && m * L.iw > c.e.lenlin - c.w.lbuf) {
    if (c.w.lbuf + 2 * L.iw > c.e.lenlin) {
      write_buffer_line(c);
    } else {
      int64_t k = L.vlabsz;
      if (k < c.w.lbuf) k += (c.w.lbuf - k + L.iw - 1) / L.iw * L.iw;
      if (k < c.e.lenlin) append_blanks(c, static_cast<int32_t>(k - c.w.lbuf));
    }
  }

  for (int64_t i = 1; i <= m; ++i) {
    if (c.w.lbuf == 0) {
      char num[24];
      const auto end = std::to_chars(num, num + sizeof num, i).ptr;
      const int32_t len = static_cast<int32_t>(end - num);
      append_blanks(c, labwid - len);
      append(c, std::string_view(num, static_cast<std::size_t>(len)));
      append(c, ": ");
    }
    bits_out(c, L);
    if (i == m) break;
    if (c.w.lbuf + L.iw < c.e.lenlin) {
      append_char(c, ' ');
    } else {
      write_buffer_line(c);
    }
  }
}

}  // namespace

void dir_Q(ctx& c) {
  const detail::bits_read q = detail::read_bits(c.w.rd);
  if (q.p) tably_error(c, q.p);
  bit_layout L;
  L.letter = q.letter;
  L.dlen = q.dlen;
  const char form = q.form;

  const int32_t bz = value_bits(c.d.idat.type);
  L.bz = bz;
  const int32_t n = bit_count(c, bz);
  arrchk(c, data_array::idat);
  const int64_t absn = n < 0 ? -static_cast<int64_t>(n) : n;
  L.w = (absn - 1) / bz + 1;
  if (c.w.nidat + L.w > c.w.bndi) tably_error(c, 5, "idat", c.w.bndi);

  int64_t m = 1;
  if (form == 'V') {
    const int64_t remaining = c.w.bndi - c.w.nidat;
    m = remaining / L.w;
    if (m * L.w != remaining) tably_error(c, 9, "", L.w, remaining);
  }

  if (n > 0) {
    L.b = static_cast<int32_t>(absn - bz * (L.w - 1));
    L.s = 0;
  } else if (form == 'I') {
    single_string(c, L, absn);
  } else {
    vector_strings(c, L, m);
  }
  L.b = std::max(L.b, 1);
  L.p = L.w - L.s;
  finish_layout(L);

  if (form == 'I') {
    const int64_t k = c.w.linebrk <= c.w.lbuf ? c.w.linebrk : -2;
    L.vlabsz = ((c.w.lbuf - k) + 2 + L.g) % (L.gsize + 1) - 1;
    bits_out(c, L);
  } else {
    put_vector(c, L, m);
  }
}

}  // namespace tably_d_m
