// The column matrix and its block solver for CVODE.
#include "stiff/cvode_block_solver.h"

#include <nvector/nvector_serial.h>

#include <cstring>
#include <new>

#include "stiff/block_tridiagonal.h"

namespace batchrect {

namespace {

struct MatrixContent {
  // The number of stages in use; the arrays of J have room for MAXTAR.
  int MTAR = 0;
  ColumnJacobian J;
};

MatrixContent& content(SUNMatrix A) { return *static_cast<MatrixContent*>(A->content); }

SUNMatrix_ID matrix_id(SUNMatrix) { return SUNMATRIX_CUSTOM; }

// A clone has the same number of stages but zero blocks. Copying the values is left to
// matrix_copy.
SUNMatrix matrix_clone(SUNMatrix A) { return make_column_matrix(content(A).MTAR, A->sunctx); }

void matrix_destroy(SUNMatrix A) {
  // SUNMatFreeEmpty frees only the shell and its operations table, so the content has to be
  // deleted first.
  delete static_cast<MatrixContent*>(A->content);
  A->content = nullptr;
  SUNMatFreeEmpty(A);
}

int matrix_zero(SUNMatrix A) {
  std::memset(&content(A).J, 0, sizeof(ColumnJacobian));
  return 0;
}

int matrix_copy(SUNMatrix A, SUNMatrix B) {
  // MTAR is not copied, so both matrices must have been made for the same number of stages.
  content(B).J = content(A).J;
  return 0;
}

// A = c A + B
int matrix_scale_add(realtype c, SUNMatrix A, SUNMatrix B) {
  ColumnJacobian& a = content(A).J;
  const ColumnJacobian& b = content(B).J;
  // Only the stages in use are combined; entries beyond MTAR keep their values.
  for (int j = 0; j < content(A).MTAR; ++j) {
    for (int i = 0; i < NKOMP; ++i) {
      for (int k = 0; k < NKOMP; ++k) {
        a.own[j][i][k] = c * a.own[j][i][k] + b.own[j][i][k];
        a.below[j][i][k] = c * a.below[j][i][k] + b.below[j][i][k];
      }
    }
    a.above[j] = c * a.above[j] + b.above[j];
  }
  return 0;
}

// A = c A + I
int matrix_scale_add_identity(realtype c, SUNMatrix A) {
  // CVODE calls this with c = -gamma to turn J into I - gamma J. With gamma = 0.1, a diagonal
  // entry of -20 becomes 2 + 1 = 3 and an off-diagonal entry of 5 becomes -0.5.
  ColumnJacobian& a = content(A).J;
  for (int j = 0; j < content(A).MTAR; ++j) {
    for (int i = 0; i < NKOMP; ++i) {
      for (int k = 0; k < NKOMP; ++k) {
        a.own[j][i][k] = c * a.own[j][i][k] + (i == k ? 1.0 : 0.0);
        a.below[j][i][k] = c * a.below[j][i][k];
      }
    }
    // The identity reaches only the diagonals of the own blocks, so above stays one number per
    // stage and the block form is kept.
    a.above[j] = c * a.above[j];
  }
  return 0;
}

// The factors live here between setup and solve, because CVODE may use one factorisation for
// several Newton iterations and steps.
struct SolverContent {
  BlockFactors F;
  sunindextype last_flag = 0;
};

SolverContent& content(SUNLinearSolver S) { return *static_cast<SolverContent*>(S->content); }

SUNLinearSolver_Type solver_type(SUNLinearSolver) { return SUNLINEARSOLVER_DIRECT; }
SUNLinearSolver_ID solver_id(SUNLinearSolver) { return SUNLINEARSOLVER_CUSTOM; }
int solver_initialize(SUNLinearSolver) { return 0; }

// A singular pivot block is a recoverable failure: CVODE tries again with a smaller step.
int solver_setup(SUNLinearSolver S, SUNMatrix A) {
  // The matrix is only read. The elimination writes into the solver's own F, which every later
  // solve uses until the next setup.
  const bool ok = factor_block_tridiagonal(content(A).J, content(A).MTAR, content(S).F);
  content(S).last_flag = ok ? 0 : 1;
  return ok ? 0 : 1;
}

int solver_solve(SUNLinearSolver S, SUNMatrix, N_Vector x, N_Vector b, realtype) {
  const sunindextype n = N_VGetLength(b);
  // The block solve works in place, so b is copied into x first and keeps its values. The vectors
  // must hold MTAR * NKOMP doubles, stage after stage. As a direct solver, it ignores the
  // tolerance argument.
  std::memcpy(N_VGetArrayPointer(x), N_VGetArrayPointer(b), sizeof(double) * static_cast<std::size_t>(n));
  solve_block_tridiagonal(content(S).F, N_VGetArrayPointer(x));
  return 0;
}

sunindextype solver_last_flag(SUNLinearSolver S) { return content(S).last_flag; }

int solver_free(SUNLinearSolver S) {
  delete static_cast<SolverContent*>(S->content);
  S->content = nullptr;
  SUNLinSolFreeEmpty(S);
  return 0;
}

}  // namespace

SUNMatrix make_column_matrix(int MTAR, SUNContext ctx) {
  SUNMatrix A = SUNMatNewEmpty(ctx);
  if (A == nullptr) return nullptr;
  // The parentheses value-initialise the content, which sets all blocks of J to zero; without them
  // the arrays would start undefined.
  auto* c = new (std::nothrow) MatrixContent();
  if (c == nullptr) {
    SUNMatFreeEmpty(A);
    return nullptr;
  }
  c->MTAR = MTAR;
  A->content = c;
  // SUNMatNewEmpty leaves the operations null, so the matrix supports just those set here.
  A->ops->getid = matrix_id;
  A->ops->clone = matrix_clone;
  A->ops->destroy = matrix_destroy;
  A->ops->zero = matrix_zero;
  A->ops->copy = matrix_copy;
  A->ops->scaleadd = matrix_scale_add;
  A->ops->scaleaddi = matrix_scale_add_identity;
  return A;
}

// The reference points into the matrix and ends with it. The cast is unchecked, so A must come
// from make_column_matrix.
ColumnJacobian& column_matrix_blocks(SUNMatrix A) { return content(A).J; }

SUNLinearSolver make_block_solver(int MTAR, SUNContext ctx) {
  SUNLinearSolver S = SUNLinSolNewEmpty(ctx);
  if (S == nullptr) return nullptr;
  auto* c = new (std::nothrow) SolverContent();
  if (c == nullptr) {
    SUNLinSolFreeEmpty(S);
    return nullptr;
  }
  // Each factorisation sets this again from the matrix it is given.
  c->F.MTAR = MTAR;
  S->content = c;
  S->ops->gettype = solver_type;
  S->ops->getid = solver_id;
  S->ops->initialize = solver_initialize;
  S->ops->setup = solver_setup;
  S->ops->solve = solver_solve;
  S->ops->lastflag = solver_last_flag;
  S->ops->free = solver_free;
  return S;
}

}  // namespace batchrect
