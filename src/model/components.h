#pragma once
// Built-in data of the ten components, held as single-precision values.

namespace batchrect {

// Vapour-pressure constants of each pseudo-component: log10 P = ANTA - ANTB / (T + ANTC).
extern const float ANTA[10];
extern const float ANTB[10];
extern const float ANTC[10];
// Mass percent of component i in pseudo-component i (the rest is base component).
extern const float AZPC[10];
// Density (kg/l) by whole mass percent 0..99 of component 3.
extern const float DENS[100];

}  // namespace batchrect
