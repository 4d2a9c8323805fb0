#include "engine/engine.hpp"

namespace tably_d_m {

namespace {
[[noreturn]] void not_yet(ctx& c, char letter) {
  c.w.c = letter;
  tably_error(c, 11, "Following a $, must be A-Z, y, 0-9 or a $.  You have a ");
}
}  // namespace

void dir_Z(ctx& c) { not_yet(c, 'Z'); }

}  // namespace tably_d_m
