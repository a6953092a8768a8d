// Material balance: mass of each component in the column, and in all.
#include "model/matbal.h"

namespace batchrect {

// Cube, trays 2..MTAR-1 and receiver MTAR hold LKUB, LZ each and LD grams. The
// per-component masses M accumulate in single precision, the total SUM in double
// from the receiver step's M values. Only M[0..NKOMP-1] are written.
void MATBAL(const double* C, const double& LKUB, const double& LD, const double& LZ, double& SUM,
            int NKOMP, int MTAR, float* M) {
  SUM = 0.0;
  for (int i = 0; i < NKOMP; ++i) M[i] = static_cast<float>(C[i] * LKUB * 0.01f);
  for (int j = 2; j <= MTAR - 1; ++j) {
    const int o = (j - 1) * NKOMP;
    for (int i = 0; i < NKOMP; ++i) M[i] = static_cast<float>(C[o + i] * LZ * 0.01f + M[i]);
  }
  const int o = (MTAR - 1) * NKOMP;
  for (int i = 0; i < NKOMP; ++i) {
    M[i] = static_cast<float>(C[o + i] * LD * 0.01f + M[i]);
    SUM = SUM + M[i];
  }
}

}  // namespace batchrect
