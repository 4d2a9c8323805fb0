// Fuzz target of the C binding: the input becomes a C record, an option list
// of up to four groups (flags with counts, dimensions and addresses, an
// insert text, undefined flags; counts also out of range) and up to four
// texts printed with dtably() one after another.  Arrays are always as long
// as the counts that are in range say, as a correct caller's are; counts
// out of range must be reported, never used.  lstop is 9, so no report ends
// the process; every line written is checked (line_check.hpp).
//
// Input layout (missing bytes count as 0):
//   0-1  line_len = 1 + (u16 % 400)       6   number of groups (% 5)
//   2    fpprec   = -20 + (b % 61)        7-10 one byte per group: kind (low 4
//   3    lprint   (signed byte)                bits % 9: m_rdat .. m_ptext, or an
//   4    dblev    (signed byte)                undefined flag), count (high 4
//   5    bits 0-1 cthread (0 to 2, 2 is        bits; 15 is out of range)
//        past the threads), bit 2: the    11-14 one byte per group: rows and
//        record is never initialised,          columns of a matrix, insert-text
//        bit 3: every other call uses a        length, which out-of-range count
//        copy of the record (same slot)   15  bits 0-1 munit (6, 0, 7), 2-3 eunit,
//                                              4-6 output files (see file_ops)
//                                         16-17 seed of the values
//                                         18- the texts, separated by NUL bytes
#include <unistd.h>

#include <climits>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cbinding/dtablycall.hpp"
#include "engine/store.hpp"
#include "fuzz_values.hpp"
#include "line_check.hpp"
#include "tably/dtably.h"

namespace {

constexpr std::size_t header = 18;
constexpr int max_groups = 4;
constexpr int max_calls = 4;

fuzz::checked_units units;
dtably_ty pristine;  // a record as get_dtably_defaults leaves it
int32_t cindex_after_setup = 0;

int32_t unit_choice(unsigned b) {
  static const int32_t u[] = {6, 0, 7, 6};
  return u[b & 3];
}

// Counts of a group: in range they index arrays of 16 elements (matrices
// 8 by 15); the out-of-range ones must be refused by the entry.
int count_of(unsigned nib, uint8_t extra) {
  if (nib < 15) return static_cast<int>(nib);
  static const int bad[] = {-1, 100001, INT_MIN, INT_MAX, -100000, 2000000};
  return bad[extra % 6];
}

enum shape { vec_d, vec_i, mat_d, mat_i, text_p, flag_only };

struct group {
  shape s;
  int flag, a, b;
  const void* p;
};

// dtably() with the groups g[0..n), every argument of its own C type.
template <int Depth, class... A>
void call(dtably_ty* e, const char* s, const group* g, int n, A... args) {
  if (n == 0) {
    dtably(e, s, args..., 0);
    return;
  }
  if constexpr (Depth < max_groups) {
    switch (g->s) {
      case vec_d:
        return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag, g->a,
                               static_cast<const double*>(g->p));
      case vec_i:
        return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag, g->a,
                               static_cast<const int*>(g->p));
      case mat_d:
        return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag, g->a, g->b,
                               static_cast<const double*>(g->p));
      case mat_i:
        return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag, g->a, g->b,
                               static_cast<const int*>(g->p));
      case text_p:
        return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag,
                               static_cast<const char*>(g->p));
      case flag_only: return call<Depth + 1>(e, s, g + 1, n - 1, args..., g->flag);
    }
  }
}

// Output files of the record: 0 none; 1 to 3 the task of that number on a
// file in the temporary directory; 4 task 0; 5 an undefined task; 6 a name
// longer than the binding keeps; 7 a file that cannot be opened.  (Lines
// written to files are not checked.)
void file_ops(dtably_ty& e, unsigned op) {
  static const std::string dir = [] {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/";
  }();
  static const std::string name = dir + "tably_fuzz_" + std::to_string(getpid()) + ".txt";
  static const std::string long_name = dir + std::string(140, 'n');
  switch (op) {
    case 1:
    case 2:
    case 3: open_dtably_files(&e, static_cast<int>(op), name.c_str()); break;
    case 4: open_dtably_files(&e, 0, name.c_str()); break;
    case 5: open_dtably_files(&e, 5, name.c_str()); break;
    case 6: open_dtably_files(&e, 3, long_name.c_str()); break;
    case 7: open_dtably_files(&e, 1, "/nonexistent-directory/tably.txt"); break;
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  units.open();
  allocate_dtably_interface(2, 2);
  get_dtably_defaults(&pristine);
  dtably_ty second;
  get_dtably_defaults(&second);
  cindex_after_setup = dtablycall_m::cindex;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint8_t h[header] = {};
  std::memcpy(h, data, size < header ? size : header);
  // A line end inside a text would split the line it is printed in where
  // the checker cannot tell: it becomes a carriage return.
  static std::string input;
  input.assign(reinterpret_cast<const char*>(data) + (size < header ? size : header),
               size < header ? 0 : size - header);
  for (char& ch : input)
    if (ch == '\n') ch = '\r';
  std::string_view texts(input);

  // Every input starts from fresh slots, a fresh report record and the same
  // slot numbers, so that it can be replayed on its own.
  for (int32_t k = 0; k < dtablycall_m::maxstructs; ++k) {
    tably_d_m::tably_ty& slot = dtablycall_m::SE[k].rec;
    tably_d_m::release_store(slot.sunit, &slot);  // a table left open gives its store back
    slot = tably_d_m::tably_ty{};
  }
  dtablycall_m::u = tably_d_m::tably_ty{};
  dtablycall_m::u.lstop = 9;  // the binding's own reports do not end the process either
  dtablycall_m::cindex = cindex_after_setup;

  dtably_ty e = pristine;
  e.line_len = 1 + (h[0] | h[1] << 8) % 400;
  e.fpprec = -20 + h[2] % 61;
  e.kdf = e.fpprec;
  e.lprint = static_cast<int8_t>(h[3]);
  e.dblev = static_cast<int8_t>(h[4]);
  e.lstop = 9;
  e.cthread = (h[5] & 3) % 3;
  if (h[5] & 4) e.cinit = 0;
  e.munit = unit_choice(h[15]);
  e.eunit = unit_choice(h[15] >> 2);

  const uint64_t seed = h[16] | h[17] << 8;
  static int idat[16], ix[16], imat[8 * 15];
  static double rdat[16], rmat[8 * 15], zdat[2 * 16], zmat[2 * 8 * 15];
  for (int k = 0; k < 16; ++k) {
    idat[k] = fuzz::int_value(seed, k);
    ix[k] = fuzz::ix_value(seed, k);
    rdat[k] = fuzz::real_value(seed, k);
  }
  for (int k = 0; k < 2 * 16; ++k) zdat[k] = fuzz::real_value(seed, 100 + k);
  for (int k = 0; k < 8 * 15; ++k) {
    imat[k] = fuzz::int_value(seed, 200 + k);
    rmat[k] = fuzz::real_value(seed, 400 + k);
  }
  for (int k = 0; k < 2 * 8 * 15; ++k) zmat[k] = fuzz::real_value(seed, 600 + k);
  static const char pool[] =
      "insert $I text|with $$ and blanks  0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ "
      "abcdefghijklmnopqrstuvwxyz!";
  char ptext[100];

  group g[max_groups];
  const int ng = h[6] % (max_groups + 1);
  for (int k = 0; k < ng; ++k) {
    const unsigned kind = (h[7 + k] & 15) % 9, nib = h[7 + k] >> 4;
    const uint8_t x = h[11 + k];
    const int n = count_of(nib, x);
    // A matrix: rows 0 to 8 and columns 0 to 15, or one of them out of range.
    int rows = static_cast<int>((x & 15) % 9), cols = static_cast<int>(x >> 4);
    if (nib == 15) {
      rows = x & 0x80 ? static_cast<int>(x & 7) : n;
      cols = x & 0x80 ? n : static_cast<int>((x >> 4) & 7);
    }
    switch (kind) {
      case 0: g[k] = {vec_d, m_rdat, n, 0, rdat}; break;
      case 1: g[k] = {mat_d, m_rmat, rows, cols, rmat}; break;
      case 2: g[k] = {vec_d, m_zdat, n, 0, zdat}; break;
      case 3: g[k] = {mat_d, m_zmat, rows, cols, zmat}; break;
      case 4: g[k] = {vec_i, m_idat, n, 0, idat}; break;
      case 5: g[k] = {mat_i, m_imat, rows, cols, imat}; break;
      case 6: g[k] = {vec_i, m_ix, n, 0, ix}; break;
      case 7: {
        std::size_t len = x % 100;
        std::memcpy(ptext, pool, len);
        ptext[len] = '\0';
        g[k] = {text_p, m_ptext, 0, 0, ptext};
        break;
      }
      default: {
        static const int undefined[] = {2021, 2012, 1, -1, 9999, INT_MIN};
        g[k] = {flag_only, undefined[x % 6], 0, 0, nullptr};
        break;
      }
    }
  }

  dtably_ty copy = e;
  file_ops(e, (h[15] >> 4) & 7);
  int calls = 0;
  std::string text;
  while (calls < max_calls) {
    std::size_t cut = texts.find('\0');
    text.assign(texts.substr(0, cut));
    dtably_ty* rec = (h[5] & 8) && calls % 2 == 1 ? &copy : &e;
    call<0>(rec, text.c_str(), g, ng);
    ++calls;
    if (cut == std::string_view::npos) break;
    texts.remove_prefix(cut + 1);
  }
  // Whatever is still open in the slot (a table, a message) is closed.
  e.dblev = 3;
  dtably(&e, "$B", 0);
  close_dtably_files(&e);
  units.verdict();
  return 0;
}
