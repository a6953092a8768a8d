#pragma once
// The two machine constants of the solvers, as exact powers of two known when the program is
// compiled, so that the steps that scale by them cost nothing extra.

namespace batchrect {

constexpr double X02AJF() { return 0x1p-55; }   // relative machine precision assumed throughout
constexpr double X02AKF() { return 0x1p-128; }  // smallest positive number used as a floor

}  // namespace batchrect
