/* Prints through the C interface of an installed tably. */
#include <tably/dtably.h>

int main(void) {
  dtably_ty e;
  int v[1] = {42};
  allocate_dtably_interface(1, 1);
  get_dtably_defaults(&e);
  dtably(&e, "find_package from C: $I", m_idat, 1, v, 0);
  deallocate_dtably_interface();
  return 0;
}
