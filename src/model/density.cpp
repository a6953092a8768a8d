// Mixture density by the mass percent of component 3.
#include <cmath>

#include "model/components.h"
#include "model/equilibrium.h"

namespace batchrect {

// Nearest whole percent, halves away from zero. The table covers 0..99 only; a
// percentage beyond either end takes the end entry (run control relies on it).
double density_of(double percent3) {
  double p = std::round(percent3);
  if (!(p >= 0.0)) p = 0.0;  // also a NaN percentage
  if (p > 99.0) p = 99.0;
  return static_cast<double>(DENS[static_cast<int>(p)]);
}

}  // namespace batchrect
