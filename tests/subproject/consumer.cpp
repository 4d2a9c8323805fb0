// A program of a larger build that takes tably from source.
#include <tably/tably.hpp>

int main() {
  using namespace tably_d_m;
  tably_ty e;
  const int32_t v[] = {3, 4};
  tably(e, "subproject: $I + $I", {.idat = v});
  return 0;
}
