#include "solvers/machine_constants.h"

#include <cmath>

namespace batchrect {

// Both constants are formed as powers of two on every call, so they are exact.
double X02AJF() { return std::ldexp(1.0, -55); }

double X02AKF() { return std::ldexp(1.0, -126) * 0.25; }

}  // namespace batchrect
