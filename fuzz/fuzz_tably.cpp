// Fuzz target of the engine: the input becomes a record, up to six texts
// (separated by NUL bytes) printed one after another with that record, and
// small arrays of every kind, each present, empty or absent.  lstop is 9, so
// no message ends the process; every line written is checked (line_check.hpp).
//
// Input layout (missing bytes count as 0):
//   0-1  line_len = 1 + (u16 % 400)        9   rdat size (% 24)
//   2    fpprec   = -20 + (b % 61)         10  zdat size (% 16)
//   3    lprint   (signed byte)            11  ix size (% 8)
//   4    dblev    (signed byte)            12  imat rows (low 4 bits % 9), columns (high 4 bits)
//   5    tabspa   (signed byte)            13  rmat shape, as 12
//   6    presence bits: idat rdat zdat ix  14  zmat shape, as 12
//         imat rmat zmat ptext             15  ptext length (% 100)
//   7    bits 0-1 munit (6, 0, 7), 2-3     16-17 seed of the values
//         eunit, 4-5 name                  18- the texts
//   8    idat size (% 24)
#include <complex>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_values.hpp"
#include "line_check.hpp"
#include "tably/tably.hpp"

using namespace tably_d_m;

namespace {

constexpr std::size_t header = 18;
constexpr int max_calls = 6;

fuzz::checked_units units;

int32_t unit_choice(unsigned b) {
  static const int32_t u[] = {6, 0, 7, 6};
  return u[b & 3];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  units.open();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint8_t h[header] = {};
  std::memcpy(h, data, size < header ? size : header);
  // A line end inside a text would split the line it is printed in where
  // the checker cannot tell: it becomes a carriage return.
  static std::string copy;
  copy.assign(reinterpret_cast<const char*>(data) + (size < header ? size : header),
              size < header ? 0 : size - header);
  for (char& ch : copy)
    if (ch == '\n') ch = '\r';
  std::string_view texts(copy);

  tably_ty e;
  e.line_len = 1 + (h[0] | h[1] << 8) % 400;
  e.fpprec = -20 + h[2] % 61;
  e.kdf = e.fpprec;
  e.lprint = static_cast<int8_t>(h[3]);
  e.dblev = static_cast<int8_t>(h[4]);
  e.tabspa = static_cast<int8_t>(h[5]);
  e.lstop = 9;
  e.munit = unit_choice(h[7]);
  e.eunit = unit_choice(h[7] >> 2);
  switch ((h[7] >> 4) & 3) {
    case 1: set_ename(e, "a_name_of_exactly_32_characters_"); break;
    case 2: set_ename(e, " starts with a blank"); break;
    case 3: set_ename(e, "tab\tinside"); break;
    default: break;
  }

  const uint64_t seed = h[16] | h[17] << 8;
  static int32_t idat[24], ix[8], imat[8 * 15];
  static double rdat[24], rmat[8 * 15];
  static std::complex<double> zdat[16], zmat[8 * 15];
  const int ni = h[8] % 24, nr = h[9] % 24, nz = h[10] % 16, nx = h[11] % 8;
  auto rows = [](uint8_t b) { return static_cast<int32_t>((b & 15) % 9); };
  auto cols = [](uint8_t b) { return static_cast<int32_t>(b >> 4); };
  for (int k = 0; k < ni; ++k) idat[k] = fuzz::int_value(seed, k);
  for (int k = 0; k < nr; ++k) rdat[k] = fuzz::real_value(seed, k);
  for (int k = 0; k < nz; ++k)
    zdat[k] = {fuzz::real_value(seed, 100 + 2 * k), fuzz::real_value(seed, 101 + 2 * k)};
  for (int k = 0; k < nx; ++k) ix[k] = fuzz::ix_value(seed, k);
  for (int k = 0; k < rows(h[12]) * cols(h[12]); ++k) imat[k] = fuzz::int_value(seed, 200 + k);
  for (int k = 0; k < rows(h[13]) * cols(h[13]); ++k) rmat[k] = fuzz::real_value(seed, 400 + k);
  for (int k = 0; k < rows(h[14]) * cols(h[14]); ++k)
    zmat[k] = {fuzz::real_value(seed, 600 + 2 * k), fuzz::real_value(seed, 601 + 2 * k)};
  static const char pool[] =
      "insert $I text|with $$ and blanks  0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ "
      "abcdefghijklmnopqrstuvwxyz!";

  tably_data d;
  const uint8_t p = h[6];
  if (p & 1) d.idat = std::span<const int32_t>(idat, static_cast<std::size_t>(ni));
  if (p & 2) d.rdat = std::span<const double>(rdat, static_cast<std::size_t>(nr));
  if (p & 4) d.zdat = std::span<const std::complex<double>>(zdat, static_cast<std::size_t>(nz));
  if (p & 8) d.ix = std::span<const int32_t>(ix, static_cast<std::size_t>(nx));
  if (p & 16) d.imat = matrix_view<int32_t>{imat, rows(h[12]), cols(h[12])};
  if (p & 32) d.rmat = matrix_view<double>{rmat, rows(h[13]), cols(h[13])};
  if (p & 64) d.zmat = matrix_view<std::complex<double>>{zmat, rows(h[14]), cols(h[14])};
  if (p & 128) d.ptext = std::string_view(pool, h[15] % 100);

  // The texts, one call each, with the same record.
  int calls = 0;
  while (calls < max_calls) {
    std::size_t cut = texts.find('\0');
    tably(e, texts.substr(0, cut), d);
    ++calls;
    if (cut == std::string_view::npos) break;
    texts.remove_prefix(cut + 1);
  }
  // Whatever is still open (a table, a message) is closed.
  e.dblev = 3;
  tably(e, "$B");
  units.verdict();
  return 0;
}
