// The library's own powers where it and the correctly rounded power differ beyond the
// reach the fine path leaves to the library: the exponents that
// `bench/pow10s_reach --rows 0.0078125` prints (every single-precision exponent of
// [-1.75, 1.5] through a fine evaluation and the library). Each row was checked against
// 60-digit decimal arithmetic: the exact power lies 0.4918 units above the correctly
// rounded double, and the library rounds up.
#include "model/fast/pow10s_rows.h"

#include <algorithm>

namespace batchrect {

const Pow10sRow POW10S_LIBRARY_ROWS[] = {
    {-0x1.591f42p-7f, 0x1.f3bb8ad3e38ebp-1},
    {-0x1.56bddep-7f, 0x1.f3d0f18080e13p-1},
    {-0x1.53887ep-7f, 0x1.f3edcb742e9cep-1},
    {-0x1.52fe2ep-7f, 0x1.f3f2a7593b276p-1},
};

const int POW10S_LIBRARY_ROW_COUNT = sizeof POW10S_LIBRARY_ROWS / sizeof POW10S_LIBRARY_ROWS[0];

bool POW10S_LIBRARY_ROW(float e, double& value) {
  const Pow10sRow* end = POW10S_LIBRARY_ROWS + POW10S_LIBRARY_ROW_COUNT;
  const Pow10sRow* row =
      std::lower_bound(POW10S_LIBRARY_ROWS, end, e, [](const Pow10sRow& r, float x) { return r.e < x; });
  if (row == end || row->e != e) return false;
  value = row->library;
  return true;
}

}  // namespace batchrect
