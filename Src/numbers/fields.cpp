#include "numbers/fields.hpp"

namespace tably_d_m {

int put_real(char* out, const field& f, double) {
  for (int i = 0; i < f.w; ++i) out[i] = '*';
  return f.w;
}
int put_int(char* out, const field& f, int64_t) {
  for (int i = 0; i < f.w; ++i) out[i] = '*';
  return f.w;
}
int put_min_int(char* out, int64_t) {
  out[0] = '*';
  return 1;
}

}  // namespace tably_d_m
