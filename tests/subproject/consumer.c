/* A program in C of a larger build of C alone that takes tably from source. */
#include <tably/dtably.h>

int main(void) {
  dtably_ty e;
  int v[2] = {3, 4};
  allocate_dtably_interface(1, 1);
  get_dtably_defaults(&e);
  dtably(&e, "subproject from C: $I + $I", m_idat, 2, v, 0);
  deallocate_dtably_interface();
  return 0;
}
