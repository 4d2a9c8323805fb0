// tably: formatted output for numerical programs.  C++ interface of the engine.
#pragma once

#include <climits>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "tably/checking.hpp"
#include "tably/export.h"

namespace tably_d_m {

// The options-and-state record.  The first eleven fields are the caller's,
// and so are max_items and edge_items at the end; lentry to brk_lines are
// the engine's and keep their defaults until the engine changes them.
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
  // Summaries of large arrays (caller's fields): a vector directive with
  // more than max_items elements to print, or a matrix of more than
  // max_items elements, shows the first and last edge_items elements (rows,
  // columns) with a line (row, column) of "..." between.  max_items 0 prints
  // everything; an edge_items below 1 counts as 1.
  int32_t max_items = 0;
  int32_t edge_items = 3;
};

// ---- Data, viewed where it lives.

// A matrix viewed in place: element (i, j), counted from 0, is
// data[i * row_stride + j * col_stride], where a col_stride of 0 stands for
// rows (a matrix stored by columns, the default, so {p, m, n} is an m by n
// matrix stored by columns).  Strides count elements and may be negative
// (an axis read backwards) or zero (an element repeated along an axis).
template <class T>
struct matrix_view {
  const T* data = nullptr;
  int32_t rows = 0;
  int32_t cols = 0;
  std::ptrdiff_t row_stride = 1;  // elements from (i, j) to (i + 1, j)
  std::ptrdiff_t col_stride =
      0;  // elements from (i, j) to (i, j + 1); 0 means rows (stored by columns)
};

// A matrix stored by columns, column j starting ld elements after column
// j - 1 (a block of a larger matrix through its leading dimension); ld 0
// means rows.
template <class T>
constexpr matrix_view<T> column_major(const T* data, int32_t rows, int32_t cols,
                                      std::ptrdiff_t ld = 0) {
  return {data, rows, cols, 1, ld == 0 ? std::ptrdiff_t{rows} : ld};
}
// A matrix stored by rows (a C array double a[m][n]), row i starting ld
// elements after row i - 1; ld 0 means cols.
template <class T>
constexpr matrix_view<T> row_major(const T* data, int32_t rows, int32_t cols,
                                   std::ptrdiff_t ld = 0) {
  return {data, rows, cols, ld == 0 ? std::ptrdiff_t{cols} : ld, 1};
}

// A vector viewed in place: element k, counted from 0, is
// data[k * stride] (a row of a matrix stored by columns, every other
// element, an array read backwards).
template <class T>
struct strided_view {
  const T* data;
  int32_t size;
  std::ptrdiff_t stride;
};
template <class T>
constexpr strided_view<T> strided(const T* data, int32_t size, std::ptrdiff_t stride) {
  return {data, size, stride};
}

// The arguments of tably_data.  Each holds a view of the caller's array,
// whatever its element type, or nothing (absent, which is not empty); the
// engine reads the elements where they are, converting as it reads
// (integers stay exact, float widens to double).
enum class data_field : uint8_t { idat, rdat, imat, rmat, zdat, zmat, ix };
enum class element_type : uint8_t {
  absent,
  int8,
  uint8,
  int16,
  uint16,
  int32,
  uint32,
  int64,
  uint64,  // idat, imat, ix
  float32,
  float64,  // rdat, rmat
  complex64,
  complex128,  // zdat, zmat: std::complex<float>, <double>
};

namespace detail {

template <class T>
inline constexpr bool is_integer_element =
    std::is_same_v<T, signed char> || std::is_same_v<T, short> || std::is_same_v<T, int> ||
    std::is_same_v<T, long> || std::is_same_v<T, long long> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned> ||
    std::is_same_v<T, unsigned long> || std::is_same_v<T, unsigned long long>;

// The element type of T for the field F; absent when F does not take T.
template <data_field F, class T>
constexpr element_type element_of() {
  constexpr bool ints = F == data_field::idat || F == data_field::imat || F == data_field::ix;
  constexpr bool reals = F == data_field::rdat || F == data_field::rmat;
  if constexpr (ints && is_integer_element<T>) {
    constexpr bool s = std::is_signed_v<T>;
    switch (sizeof(T)) {
      case 1: return s ? element_type::int8 : element_type::uint8;
      case 2: return s ? element_type::int16 : element_type::uint16;
      case 4: return s ? element_type::int32 : element_type::uint32;
      case 8: return s ? element_type::int64 : element_type::uint64;
      default: return element_type::absent;
    }
  } else if constexpr (reals && std::is_same_v<T, float>) {
    return element_type::float32;
  } else if constexpr (reals && std::is_same_v<T, double>) {
    return element_type::float64;
  } else if constexpr (!ints && !reals && std::is_same_v<T, std::complex<float>>) {
    return element_type::complex64;
  } else if constexpr (!ints && !reals && std::is_same_v<T, std::complex<double>>) {
    return element_type::complex128;
  } else {
    return element_type::absent;
  }
}

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_strided_view = false;
template <class T>
inline constexpr bool is_strided_view<strided_view<T>> = true;
template <class T>
inline constexpr bool is_matrix_view = false;
template <class T>
inline constexpr bool is_matrix_view<matrix_view<T>> = true;

// The compiler's message for an argument that a field does not take.
template <data_field F, bool Accepted>
constexpr void require_accepted() {
  static_assert(
      Accepted || F != data_field::idat,
      "tably_data::idat takes a C array, std::array, std::vector, std::span or strided_view of a "
      "signed or unsigned integer type of 8 to 64 bits (int8_t ... int64_t, uint8_t ... uint64_t)");
  static_assert(
      Accepted || F != data_field::ix,
      "tably_data::ix takes a C array, std::array, std::vector, std::span or strided_view of a "
      "signed or unsigned integer type of 8 to 64 bits (int8_t ... int64_t, uint8_t ... uint64_t)");
  static_assert(
      Accepted || F != data_field::rdat,
      "tably_data::rdat takes a C array, std::array, std::vector, std::span or strided_view of "
      "float or double");
  static_assert(
      Accepted || F != data_field::zdat,
      "tably_data::zdat takes a C array, std::array, std::vector, std::span or strided_view of "
      "std::complex<float> or std::complex<double>");
  static_assert(
      Accepted || F != data_field::imat,
      "tably_data::imat takes a matrix_view (column_major, row_major, eigen_view) of a signed or "
      "unsigned integer type of 8 to 64 bits (int8_t ... int64_t, uint8_t ... uint64_t)");
  static_assert(Accepted || F != data_field::rmat,
                "tably_data::rmat takes a matrix_view (column_major, row_major, eigen_view) of "
                "float or double");
  static_assert(Accepted || F != data_field::zmat,
                "tably_data::zmat takes a matrix_view (column_major, row_major, eigen_view) of "
                "std::complex<float> or std::complex<double>");
}

// A vector argument without its field: what the engine reads.
struct vector_ref {
  const void* data = nullptr;
  std::ptrdiff_t stride = 1;
  int32_t size = 0;
  element_type type = element_type::absent;
  constexpr bool present() const { return type != element_type::absent; }
};

// A matrix argument without its field; col_stride 0 is rows, as in
// matrix_view.
struct matrix_ref {
  const void* data = nullptr;
  std::ptrdiff_t row_stride = 1;
  std::ptrdiff_t col_stride = 0;
  int32_t rows = 0;
  int32_t cols = 0;
  element_type type = element_type::absent;
  constexpr bool present() const { return type != element_type::absent; }
};

// Sizes past 32 bits are read up to their first 2147483647 elements, as
// the engine counts elements with 32 bits.
constexpr int32_t size_of_range(std::size_t n) {
  return n > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

}  // namespace detail

// A vector argument: a contiguous range (C array, std::array, std::vector,
// std::span) or a strided_view of an element type the field takes, an
// optional of one, or std::nullopt (absent, the default).
template <data_field F>
struct vector_arg : detail::vector_ref {
  constexpr vector_arg() = default;
  constexpr vector_arg(std::nullopt_t) {}
  template <class A>
  constexpr vector_arg(const A& a) {
    if constexpr (detail::is_optional<A>) {
      if (a) *this = vector_arg(*a);
    } else if constexpr (detail::is_strided_view<A>) {
      using T = std::remove_cv_t<std::remove_pointer_t<decltype(a.data)>>;
      constexpr element_type t = detail::element_of<F, T>();
      detail::require_accepted<F, t != element_type::absent>();
      data = a.data;
      size = a.size < 0 ? 0 : a.size;
      stride = a.stride;
      type = t;
    } else if constexpr (std::ranges::contiguous_range<const A&> &&
                         std::ranges::sized_range<const A&>) {
      using T = std::remove_cv_t<std::ranges::range_value_t<const A&>>;
      constexpr element_type t = detail::element_of<F, T>();
      detail::require_accepted<F, t != element_type::absent>();
      data = std::ranges::data(a);
      size = detail::size_of_range(static_cast<std::size_t>(std::ranges::size(a)));
      type = t;
    } else {
      detail::require_accepted<F, false>();
    }
  }
};

// A matrix argument: a matrix_view of an element type the field takes, an
// optional of one, or std::nullopt (absent, the default).
template <data_field F>
struct matrix_arg : detail::matrix_ref {
  constexpr matrix_arg() = default;
  constexpr matrix_arg(std::nullopt_t) {}
  template <class A>
  constexpr matrix_arg(const A& a) {
    if constexpr (detail::is_optional<A>) {
      if (a) *this = matrix_arg(*a);
    } else if constexpr (detail::is_matrix_view<A>) {
      using T = std::remove_cv_t<std::remove_pointer_t<decltype(a.data)>>;
      constexpr element_type t = detail::element_of<F, T>();
      detail::require_accepted<F, t != element_type::absent>();
      data = a.data;
      rows = a.rows;
      cols = a.cols;
      row_stride = a.row_stride;
      col_stride = a.col_stride;
      type = t;
    } else {
      detail::require_accepted<F, false>();
    }
  }
};

// The optional data of one call, in the engine's argument order.  An absent
// array (std::nullopt, the default) is not an empty one.
struct tably_data {
  vector_arg<data_field::idat> idat = std::nullopt;
  vector_arg<data_field::rdat> rdat = std::nullopt;
  matrix_arg<data_field::imat> imat = std::nullopt;
  matrix_arg<data_field::rmat> rmat = std::nullopt;
  vector_arg<data_field::zdat> zdat = std::nullopt;
  matrix_arg<data_field::zmat> zmat = std::nullopt;
  vector_arg<data_field::ix> ix = std::nullopt;
  std::optional<std::string_view> ptext = std::nullopt;
};

// Sets the record's name: the first 32 characters of `name`, blank-padded.
TABLY_API void set_ename(tably_ty& e, std::string_view name);

// ---- Checking texts.

// The first input error that a text alone decides, as the engine would
// report it.
struct text_problem {
  int32_t ierr = 0;       // the input error; 0: none that the text alone decides
  int32_t position = 0;   // the last text position consumed when it is found (1-based)
  char detail[128] = {};  // the report's detail line, exactly as the engine prints it
};

// Checks a text without printing anything, at compile time or at run time.
// Errors that depend on the data, on the record or on what was printed
// before are left to the engine.  The report's excerpt of the text ends two
// characters after `position`.
constexpr text_problem check_text(std::string_view text) {
  const detail::problem p = detail::check(text);
  text_problem t;
  t.ierr = p.ierr;
  t.position = p.position;
  detail::detail_line(p, t.detail, sizeof t.detail - 1);
  return t;
}

// A text that is passed on without the compile-time check, such as a
// literal that is meant to be bad.
struct unchecked_text {
  std::string_view text;
};
constexpr unchecked_text unchecked(std::string_view text) { return {text}; }

// The text argument of the engine.  A string literal (a constant array of
// char) of up to checked_literal_length characters is checked when the
// program is compiled: a text with an input error that the text alone
// decides does not compile, and the compiler's message names the error; nor
// does a text with anything after its $B ("Text after $B is never
// printed").  A longer literal, and every other text (std::string, std::string_view,
// pointers, char arrays that are not constant, unchecked()), is taken as it
// is and checked by the engine when it runs.
inline constexpr std::size_t checked_literal_length = 16384;

class tably_text {
 public:
  template <std::size_t N>
  consteval tably_text(const char (&s)[N]) : text_(s, length(s, N)) {
    if (text_.size() > checked_literal_length) return;  // the engine checks it when it runs
    detail::check_literal(text_);
  }
  template <std::size_t N>
  constexpr tably_text(char (&s)[N]) : text_(s, length(s, N)) {}
  template <class P>
  requires(std::is_same_v<P, const char*> ||
           std::is_same_v<P, char*>) constexpr tably_text(const P& s)
      : text_(s) {}
  template <class S>
  requires(!std::is_array_v<S> && !std::is_pointer_v<S> &&
           std::is_convertible_v<const S&, std::string_view>) constexpr tably_text(const S& s)
      : text_(s) {}
  constexpr tably_text(unchecked_text u) : text_(u.text) {}

  constexpr std::string_view view() const { return text_; }

 private:
  // An array holds its text up to its first NUL.  An array that ends in a
  // NUL (every string literal) is measured by the compiler's own strlen,
  // which costs a compile-time check nothing however long the literal.
  static constexpr std::size_t length(const char* s, std::size_t n) {
    if (n > 0 && s[n - 1] == '\0') return __builtin_strlen(s);
    std::size_t k = 0;
    while (k < n && s[k] != '\0') ++k;
    return k;
  }
  std::string_view text_;
};

// The engine: prints `text` with its directives, using the record `e`.
TABLY_API void tably(tably_ty& e, tably_text text, const tably_data& data = {});

// Output units.  6 is standard output and 0 standard error until attached
// elsewhere.  Lines written to a unit that names no open stream go where
// unit 0's lines go.  Besides units 0 and 6, 256 units can be in use at once
// (files opened here, units attached to streams or sinks); every operation
// below may run in any thread, also while other threads print.  Those that
// do something and can fail return an errno value, 0 for success.
//
// Routes a unit to a caller's stream (never closed here); a null stream
// detaches the unit.  Returns 0; EINVAL for the most negative 32-bit
// integer, which is no unit; EMFILE when no slot is free; EDEADLK when asked
// from inside the unit's own sink.  The unit's binding is unchanged unless
// it returns 0.  A file opened by open_unit that the unit named is closed
// first.
[[nodiscard]] TABLY_API int32_t attach_unit(int32_t unit, std::FILE* stream);
// Forgets a unit (never closes a stream); units 0 and 6 go back to
// standard error and standard output.  Does nothing when asked from inside
// the unit's own sink.
TABLY_API void detach_unit(int32_t unit);
// Opens `name` for writing with REPLACE semantics (created, or emptied) as a
// new unit, never 0 or 6.  Returns the unit, or 0 with `status` set (errno;
// EMFILE when no unit is free, and then no file is touched).
[[nodiscard]] TABLY_API int32_t open_unit(const char* name, int32_t& status);
// Releases a unit; a file opened by open_unit is closed, also while
// captures hold the unit (they then collect no more and own nothing).
// Returns the unit's first write error when there was one, else the status
// of the close: EBADF for a unit that names nothing, EDEADLK (and nothing
// is done) when asked from inside the unit's own sink.
[[nodiscard]] TABLY_API int32_t close_unit(int32_t unit);
TABLY_API std::FILE* unit_stream(
    int32_t unit);  // the stream of a unit, or nullptr (also for a sink)
// Flushes a unit's stream (for a unit that names nothing, unit 0's): 0, or
// the errno of the flush that failed (also kept as the unit's error).  A
// sink's unit has nothing to flush.
[[nodiscard]] TABLY_API int32_t flush_unit(int32_t unit);
// Flushes every unit: 0, or the errno of the first flush that failed.
[[nodiscard]] TABLY_API int32_t flush_all_units();
TABLY_API void write_line(int32_t unit, const char* chars, std::size_t n);

// A line sink receives each line written to its unit once, whole, without
// its line end, in the order written; lines of one unit reach it one at a
// time.  It runs while the line is written (inside tably() or dtably()), so
// it must not throw.  From inside a sink nothing waits for the sink itself:
// the queries (unit_stream, unit_error) answer; attaching, detaching,
// closing or capturing the sink's own unit does nothing (attach_unit,
// attach_unit_sink and close_unit return EDEADLK, detach_unit does
// nothing, the capture collects nothing); tably(),
// dtably() and the binding's set-up and file operations return at once
// without printing; a line written with write_line to a unit whose sink is
// running goes to standard error.  A sink should not change the bindings of
// other units either: a thread that changes the sink's own unit meanwhile
// would wait for it.
using line_sink = void (*)(void* user, const char* line, std::size_t n);
// Routes a unit to a sink (a null sink detaches the unit).  Returns 0,
// EINVAL, EMFILE or EDEADLK as attach_unit does; never throws.
[[nodiscard]] TABLY_API int32_t attach_unit_sink(int32_t unit, line_sink sink, void* user);

// The error code (errno) of the unit's first failed write or flush since it
// was attached or opened; 0 when there was none (or the unit is unknown).
[[nodiscard]] TABLY_API int32_t unit_error(int32_t unit);

// Collects a unit's lines while it lives, then gives the unit back the
// binding it had (a file opened here stays open meanwhile).  Captures of one
// unit may end in any order: every line goes to the innermost capture still
// alive, and once all have ended the unit has the binding it had before the
// first.  A line the text cannot take (memory ran out) goes where unit 0's
// lines go.  Throws std::invalid_argument for the most negative 32-bit
// integer and std::length_error when no unit slot is free.  Made inside
// the unit's own sink, it collects nothing and changes nothing.  Read str()
// from the thread that prints, or once the printing threads are done.
class TABLY_API unit_capture {
 public:
  explicit unit_capture(int32_t unit);
  ~unit_capture();
  unit_capture(const unit_capture&) = delete;
  unit_capture& operator=(const unit_capture&) = delete;
  const std::string& str() const { return text_; }  // every line so far, each followed by '\n'

 private:
  friend struct capture_chain;
  struct previous {
    std::FILE* stream = nullptr;
    line_sink sink = nullptr;
    void* user = nullptr;
    bool owned = false;
    bool bound = false;
    int32_t error = 0;
  };
  static void collect(void* self, const char* line, std::size_t n);
  int32_t unit_;
  bool active_ = false;  // bound to the unit when made
  previous prev_;
  std::string text_;
};

// The stop after a fatal message (or an input error under the default
// thresholds).  When the message is complete, everything is written and
// every unit flushed; then the stop handler is called with the message's
// levels and error index (an input error: 4, 8, 0) and the record's name
// without trailing blanks.  The default handler ends the process with exit
// status 0.  A handler that returns makes the call that stopped return
// normally; a handler may also throw, out of tably() (and out of dtably()
// called from C++).  Either way the record is left as after $B: lentry 1,
// ounit munit, kdf fpprec, lenlin line_len, no table open; errcnt and
// maxerr count the errors before the stop, as its summary did.  One handler
// serves the process: set it in single-threaded phases.
struct stop_info {
  int32_t stop_level;
  int32_t print_level;
  int32_t error_index;
  std::string_view name;
};
using stop_handler = void (*)(const stop_info&);
// Returns the previous handler; nullptr restores the default.
TABLY_API stop_handler set_stop_handler(stop_handler h);
// A ready handler: like the default, but the process ends with status
// EXIT_FAILURE, so that a script or a CI job sees that the run stopped:
// set_stop_handler(exit_with_failure).
TABLY_API void exit_with_failure(const stop_info& s);

}  // namespace tably_d_m
