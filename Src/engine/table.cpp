#include "engine/engine.hpp"

namespace tably_d_m {

void heading_start(ctx& c) {
  c.w.c = 'H';
  tably_error(c, 11, "Following a $, must be A-Z, y, 0-9 or a $.  You have a ");
}
void heading_column_end(ctx&) {}
void heading_Y(ctx&) {}
void heading_y(ctx&) {}
void bufout_table(ctx& c) { bufout_ordinary(c); }
void finish_table(ctx&) {}

}  // namespace tably_d_m
