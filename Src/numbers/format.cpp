#include "numbers/fields.hpp"

namespace tably_d_m {

field get_format(double, double, int32_t, int32_t iwmin, int32_t kdf) {
  return field{fkind::sci, iwmin > kdf + 8 ? iwmin : kdf + 8, kdf - 1, 0};
}
field get_formati(int64_t, int32_t, int32_t iwmin, int32_t iw) {
  return field{fkind::integer, iwmin > iw ? iwmin : iw, 0, 0};
}

}  // namespace tably_d_m
