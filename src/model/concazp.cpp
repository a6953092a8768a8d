// Component mass percentages -> pseudo-component mass fractions.
#include "model/conversions.h"

namespace batchrect {

// For each of stages 1..NST: a(i) = c(i)/AZPC(i), and the base component gets
// what is not bound in the other pseudo-components,
// a(K) = c(K)/100 - sum over all i of (a(i) - c(i)*0.01). KBASE counts from 1.
void CONCAZP(double* A, const double* C, const float* AZPC, int NKOMP, int NST, int KBASE) {
  for (int j = 0; j < NST; ++j) {
    const int o = j * NKOMP;
    double S = 0.0;
    for (int i = 0; i < NKOMP; ++i) {
      A[o + i] = C[o + i] / AZPC[i];
      S = S + (A[o + i] - C[o + i] * 0.01f);
    }
    A[o + KBASE - 1] = C[o + KBASE - 1] / 100 - S;
  }
}

}  // namespace batchrect
