// Block elimination of the column's block-tridiagonal systems.
#include "stiff/block_tridiagonal.h"

#include <cmath>

namespace batchrect {

namespace {

using Block = double[NKOMP][NKOMP];

// out = a^-1 by Gauss-Jordan elimination with row pivoting; false when a is singular.
bool invert(const Block& a, Block& out) {
  // The left half starts as a copy of a and the right half as the identity. The row operations
  // that turn the left half into the identity turn the right half into the inverse, and a itself
  // stays unchanged.
  double m[NKOMP][2 * NKOMP];
  for (int i = 0; i < NKOMP; ++i) {
    for (int k = 0; k < NKOMP; ++k) {
      m[i][k] = a[i][k];
      m[i][NKOMP + k] = i == k ? 1.0 : 0.0;
    }
  }
  for (int c = 0; c < NKOMP; ++c) {
    int p = c;
    for (int r = c + 1; r < NKOMP; ++r) {
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    }
    // A NaN passes the comparison with zero, so isfinite is what rejects it, along with infinity.
    // out has not been written yet at this point.
    if (!(m[p][c] != 0.0) || !std::isfinite(m[p][c])) return false;
    if (p != c) {
      for (int k = 0; k < 2 * NKOMP; ++k) std::swap(m[p][k], m[c][k]);
    }
    const double d = 1.0 / m[c][c];
    for (int k = 0; k < 2 * NKOMP; ++k) m[c][k] *= d;
    for (int r = 0; r < NKOMP; ++r) {
      // Rows above the pivot are cleared as well as those below, so no back substitution follows.
      if (r == c || m[r][c] == 0.0) continue;
      // The factor is copied because the loop below overwrites m[r][c].
      const double f = m[r][c];
      for (int k = 0; k < 2 * NKOMP; ++k) m[r][k] -= f * m[c][k];
    }
  }
  for (int i = 0; i < NKOMP; ++i) {
    for (int k = 0; k < NKOMP; ++k) out[i][k] = m[i][NKOMP + k];
  }
  return true;
}

}  // namespace

bool factor_block_tridiagonal(const ColumnJacobian& M, int MTAR, BlockFactors& F) {
  F.MTAR = MTAR;
  for (int j = 0; j < MTAR; ++j) {
    F.above[j] = M.above[j];
    Block pivot;
    for (int i = 0; i < NKOMP; ++i) {
      for (int k = 0; k < NKOMP; ++k) pivot[i][k] = M.own[j][i][k];
    }
    // With 1 x 1 blocks D = 2, B = 1 and a = 1 throughout, stage 0 has pivot 2, and stage 1 gets
    // lower = 1 / 2 = 0.5 and pivot 2 - 1 * 0.5 = 1.5.
    if (j > 0) {
      // lower_j = B_j D'_{j-1}^-1; the pivot loses a_{j-1} lower_j.
      const Block& inv = F.inverse[j - 1];
      for (int i = 0; i < NKOMP; ++i) {
        for (int k = 0; k < NKOMP; ++k) {
          double s = 0.0;
          for (int m = 0; m < NKOMP; ++m) s += M.below[j][i][m] * inv[m][k];
          F.lower[j][i][k] = s;
          // The block above the diagonal is a multiple of the identity, so the matrix product
          // shrinks to scaling each entry.
          pivot[i][k] -= F.above[j - 1] * s;
        }
      }
    }
    // On failure F is only partly filled and must not be passed to the solve.
    if (!invert(pivot, F.inverse[j])) return false;
  }
  return true;
}

void solve_block_tridiagonal(const BlockFactors& F, double* x) {
  // Forward: z_j = b_j - lower_j z_{j-1}.
  for (int j = 1; j < F.MTAR; ++j) {
    const double* z = x + (j - 1) * NKOMP;
    double* b = x + j * NKOMP;
    for (int i = 0; i < NKOMP; ++i) {
      double s = 0.0;
      for (int k = 0; k < NKOMP; ++k) s += F.lower[j][i][k] * z[k];
      b[i] -= s;
    }
  }
  // Backward: x_j = D'_j^-1 (z_j - a_j x_{j+1}).
  for (int j = F.MTAR - 1; j >= 0; --j) {
    // Each row of the product needs the whole right-hand side, so it is kept in r while xj is
    // overwritten.
    double r[NKOMP];
    double* xj = x + j * NKOMP;
    // Stage j + 1 already holds its final solution. The last stage has no neighbour above, and the
    // test keeps the read inside x.
    for (int i = 0; i < NKOMP; ++i) r[i] = xj[i] - (j + 1 < F.MTAR ? F.above[j] * xj[NKOMP + i] : 0.0);
    for (int i = 0; i < NKOMP; ++i) {
      double s = 0.0;
      for (int k = 0; k < NKOMP; ++k) s += F.inverse[j][i][k] * r[k];
      xj[i] = s;
    }
  }
}

}  // namespace batchrect
