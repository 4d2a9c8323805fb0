// Scratch stores of wide tables (store.cpp): the records of one table's
// held-back sections, kept in memory and owned by the record that claimed
// the store (its sunit holds the store's number).  Every operation names the
// record it acts for: a record that is not the store's owner (a copy of the
// owner made in the middle of a table) is refused, as a stale number is.
// Not installed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tably_d_m {

struct tably_ty;

// Wide tables that can be open at the same time in one process.
inline constexpr int32_t max_stores = 4096;

// A fresh, empty store owned by `owner`: its number (positive, never 0), or
// 0 when every store is in use.  Claiming allocates nothing.
int32_t claim_store(const tably_ty* owner);
// True when the number names a store that `owner` claimed.
bool owns_store(int32_t number, const tably_ty* owner);
// Empties the owner's store and returns it to the pool; a number that names
// no store of the owner's is ignored.
void release_store(int32_t number, const tably_ty* owner);

// Appends a line of section `sec` (1 to 6), or the start of a row's group
// of lines.  False when the number names no store of the owner's or memory
// ran out (the store is then as before).
bool store_line(int32_t number, const tably_ty* owner, int32_t sec, const char* chars,
                std::size_t n);
bool store_group(int32_t number, const tably_ty* owner);

// A record read back: a line of section `sec`, or with sec 0 the start of a
// row's group.
struct store_record {
  int32_t sec = 0;
  std::string_view text;
};

// Reads the owner's store's records in the order written (none when the
// number names no store of the owner's).  It stays valid until the store is
// written to or released.
struct store_reader {
  std::string_view bytes;
  std::size_t pos = 0;
  bool next(store_record& r);
};
store_reader read_store(int32_t number, const tably_ty* owner);

}  // namespace tably_d_m
