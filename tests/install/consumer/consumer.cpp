// Prints through the engine of an installed tably.
#include <tably/tably.hpp>

int main() {
  using namespace tably_d_m;
  tably_ty e;
  set_ename(e, "consumer");
  const int32_t v[] = {3, 4};
  tably(e, "find_package from C++: $I + $I", {.idat = v});
  return 0;
}
