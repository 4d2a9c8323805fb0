// A small example of the engine until the demonstration program lands.
#include <tably/tably.hpp>

int main() {
  using namespace tably_d_m;
  tably_ty e;
  set_ename(e, "example");
  tably(e, "Hello from tably.$NA second line.");
  return 0;
}
