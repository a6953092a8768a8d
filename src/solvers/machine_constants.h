#pragma once
// The two machine constants of the solvers, as exact powers of two.

namespace batchrect {

double X02AJF();  // relative machine precision assumed throughout: 2^-55
double X02AKF();  // smallest positive number used as a floor: 2^-128

}  // namespace batchrect
