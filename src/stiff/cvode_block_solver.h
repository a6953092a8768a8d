#pragma once
// The column's block-tridiagonal Jacobian as a SUNDIALS matrix, and the linear solver of
// its Newton systems (I - gamma J) by block elimination: what CVODE's band solver does,
// without the band's fill-in.
#include <sundials/sundials_linearsolver.h>
#include <sundials/sundials_matrix.h>

#include "stiff/column_jacobian.h"

namespace batchrect {

// A matrix of MTAR stages; its content is a ColumnJacobian, zero to begin with.
SUNMatrix make_column_matrix(int MTAR, SUNContext ctx);
ColumnJacobian& column_matrix_blocks(SUNMatrix A);

// The direct solver of such matrices.
SUNLinearSolver make_block_solver(int MTAR, SUNContext ctx);

}  // namespace batchrect
