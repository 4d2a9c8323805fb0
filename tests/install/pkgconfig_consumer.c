/* Plain C, compiled as C with the flags pkg-config gives for tably. */
#include <tably/dtably.h>

int main(void) {
  dtably_ty e;
  int v[1] = {42};
  allocate_dtably_interface(1, 1);
  get_dtably_defaults(&e);
  dtably(&e, "pkg-config from C: $I and [$P]", m_idat, 1, v, m_ptext, "ok", 0);
  deallocate_dtably_interface();
  return 0;
}
