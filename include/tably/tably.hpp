// tably: formatted output for numerical programs.  C++ interface of the engine.
#pragma once

#include <complex>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "tably/export.h"

namespace tably_d_m {

// The options-and-state record.  The first eleven fields are the caller's;
// lentry to brk_lines are the engine's and keep their defaults until the
// engine changes them.
struct tably_ty {
  char ename[32] = {'U', 'n', 'd', 'e', 'f', 'i', 'n', 'e', 'd', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  int32_t fpprec = 16;
  int32_t kdf = 16;
  int32_t line_len = 128;
  int32_t munit = 6;
  int32_t eunit = 6;
  int32_t maxerr = 0;
  int32_t lstop = 3;
  int32_t lprint = 3;
  int32_t errcnt = 0;
  int32_t dblev = 3;
  int32_t lentry = 0;
  int32_t ounit = 6;
  int32_t lenlin = 128;
  int32_t sunit = 0;
  int32_t tabspa = 10;
  int32_t tbrk[7] = {0, 0, 0, 0, 0, 0, 0};  // tbrk(1) .. tbrk(7)
  int32_t brk_lines = 0;
};

// A matrix stored by columns: element (i, j), counted from 1, is
// data[(j - 1) * rows + (i - 1)].
template <class T>
struct matrix_view {
  const T* data = nullptr;
  int32_t rows = 0;
  int32_t cols = 0;
  const T& operator()(int32_t i, int32_t j) const {
    return data[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows) +
                static_cast<std::size_t>(i - 1)];
  }
};

// The optional data of one call, in the engine's argument order.  An absent
// array (std::nullopt) is not an empty one.
struct tably_data {
  std::optional<std::span<const int32_t>> idat = std::nullopt;
  std::optional<std::span<const double>> rdat = std::nullopt;
  std::optional<matrix_view<int32_t>> imat = std::nullopt;
  std::optional<matrix_view<double>> rmat = std::nullopt;
  std::optional<std::span<const std::complex<double>>> zdat = std::nullopt;
  std::optional<matrix_view<std::complex<double>>> zmat = std::nullopt;
  std::optional<std::span<const int32_t>> ix = std::nullopt;
  std::optional<std::string_view> ptext = std::nullopt;
};

// Sets the record's name: the first 32 characters of `name`, blank-padded.
TABLY_API void set_ename(tably_ty& e, std::string_view name);

// The engine: prints `text` with its directives, using the record `e`.
TABLY_API void tably(tably_ty& e, std::string_view text, const tably_data& data = {});

// Output units.  6 is standard output and 0 standard error until attached
// elsewhere.  Lines written to a unit that names no open stream go to
// standard error.
TABLY_API void attach_unit(int32_t unit, std::FILE* stream);  // route a unit to a caller's stream
TABLY_API void detach_unit(int32_t unit);                     // forget a unit (never closes the stream)
// Opens `name` for writing with REPLACE semantics (created, or emptied) as a
// new unit, never 0 or 6.  Returns the unit, or 0 with `status` set (errno).
TABLY_API int32_t open_unit(const char* name, int32_t& status);
// Closes a unit opened by open_unit; returns 0 or a status code.
TABLY_API int32_t close_unit(int32_t unit);
TABLY_API std::FILE* unit_stream(int32_t unit);  // the stream of a unit, or nullptr
TABLY_API void flush_unit(int32_t unit);
TABLY_API void flush_all_units();
TABLY_API void write_line(int32_t unit, const char* chars, std::size_t n);

}  // namespace tably_d_m
