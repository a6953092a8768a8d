#pragma once
// Right-hand side of the column equations.
#include "model/column.h"
#include "solvers/rhs.h"

namespace batchrect {

void DUREKT02(const double& T, const double* Y, double* F, Column& col);

// The derivatives alone, from the equilibrium vapour YVAP the column already holds for Y:
// what DUREKT02 does after its boiling-point searches.
void column_slopes(const double& T, const double* Y, double* F, const Column& col);

// The derivatives of stages first+1 .. end alone (first counts from 0): stage j needs the
// vapour of stages j-1 and j, so a thread that has searched a run of stages can compute
// all of them but the run's first while the stage below is searched elsewhere.
void column_slopes_of_stages(const double& T, const double* Y, double* F, const Column& col,
                             int first, int end);

// The column equations as the integrator sees them.
class ColumnRhs : public Rhs {
 public:
  explicit ColumnRhs(Column& col) : col_(col) {}
  void operator()(const double& x, const double* y, double* f) override { DUREKT02(x, y, f, col_); }
  // With a team, each thread forms the stages it searches.
  void formed(const double& x, const ElementWise& form, int n, const double* y, double* f) override;

 private:
  Column& col_;
};

}  // namespace batchrect
