#pragma once
// Linear systems of the column's block-tridiagonal form (a ColumnJacobian's layout): NKOMP x
// NKOMP blocks on the diagonal and below it, multiples of the identity above it. Block
// elimination from the cube up: each stage's pivot block D'_j = D_j - a_{j-1} B_j D'_{j-1}^-1
// is inverted (Gauss-Jordan with row pivoting), so a solve is two sweeps of small products.
#include "stiff/column_jacobian.h"

namespace batchrect {

struct BlockFactors {
  int MTAR = 0;
  double inverse[MAXTAR][NKOMP][NKOMP];  // D'_j^-1
  double lower[MAXTAR][NKOMP][NKOMP];    // B_j D'_{j-1}^-1
  double above[MAXTAR];
};

// Factors the matrix of MTAR stages; false when a pivot block is singular.
bool factor_block_tridiagonal(const ColumnJacobian& M, int MTAR, BlockFactors& F);

// Solves M x = b in place: x holds b on entry.
void solve_block_tridiagonal(const BlockFactors& F, double* x);

}  // namespace batchrect
