// Scratch stores of wide tables (store.cpp): the records of one table's
// held-back sections, kept in memory and owned by the record whose sunit
// holds the store's number.  Not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tably_d_m {

// Wide tables that can be open at the same time in one process.
inline constexpr int32_t max_stores = 4096;

// A fresh, empty store: its number (positive, never 0), or 0 when every
// store is in use.
int32_t claim_store();
// Empties the store and returns it to the pool; a number that names no
// claimed store is ignored.
void release_store(int32_t number);

// Appends a line of section `sec` (1 to 6), or the start of a row's group
// of lines.  False when the number names no store or memory ran out.
bool store_line(int32_t number, int32_t sec, const char* chars, std::size_t n);
bool store_group(int32_t number);

// A record read back: a line of section `sec`, or with sec 0 the start of a
// row's group.
struct store_record {
  int32_t sec = 0;
  std::string_view text;
};

// Reads a store's records in the order written.  It stays valid until the
// store is written to or released.
struct store_reader {
  std::string_view bytes;
  std::size_t pos = 0;
  bool next(store_record& r);
};
store_reader read_store(int32_t number);

}  // namespace tably_d_m
