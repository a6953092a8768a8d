#pragma once
// Material balance of the column: mass of each component and in all.

namespace batchrect {

void MATBAL(const double* C, const double& LKUB, const double& LD, const double& LZ, double& SUM,
            int NKOMP, int MTAR, float* M);

}  // namespace batchrect
