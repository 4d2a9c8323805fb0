#include "engine/engine.hpp"

namespace tably_d_m {

namespace {
[[noreturn]] void not_yet(ctx& c, char letter) {
  c.w.c = letter;
  tably_error(c, 11, "Following a $, must be A-Z, y, 0-9 or a $.  You have a ");
}
}  // namespace

void dir_I(ctx& c) { not_yet(c, 'I'); }
void dir_R(ctx& c) { not_yet(c, 'R'); }
void dir_X(ctx& c) { not_yet(c, 'X'); }
void dir_D(ctx& c) { not_yet(c, 'D'); }
void dir_F(ctx& c) { not_yet(c, 'F'); }
void dir_G(ctx& c) { not_yet(c, 'G'); }
void dir_J(ctx& c) { not_yet(c, 'J'); }

}  // namespace tably_d_m

namespace tably_d_m {
field read_user_real_spec(ctx& c) { return field{fkind::sci, c.e.kdf + 8, c.e.kdf, 0}; }
}  // namespace tably_d_m
