#pragma once
// What the integrator's entry hands to its loop: the working values of one call.
#include "solvers/d02paf.h"
#include "solvers/d02paf_arrays.h"

namespace batchrect {

struct D02PAFCall {
  // Arguments of the call.
  double& X;
  const double& XFIN;
  const int& N;
  double* Y;
  double* CTRL;
  const double& TOL;
  Rhs& FCN;
  double* REQ;
  double* STEPC;
  double* STATS;
  double* W;
  const int& LDW;
  D02PAFState& state;

  // Set on entry.
  double x_start = 0.0;           // X when the call was made
  double p = 0.25;                // error exponent
  double pe = 0.25;               // estimate exponent of the first step
  int k = 7;                      // flag column of W, from 1
  bool budget = false;            // REQ[BUDGET] counts evaluations
  int s = 2;                      // step counter, or a held interrupt when negative
  bool damping = false;           // the next acceptance averages old and proposed step
  bool no_step_accepted = false;  // the next acceptance restarts CTRL[FIRST_STEP],
                                  // STATS[SMALLEST_STEP], STATS[LARGEST_STEP]
  bool refused = false;           // a continuation turned into a fresh start
  bool quick = false;             // quick re-entry after an every-step or point interrupt

  // Column j (from 1) of W.
  double* col(int j) const { return W + (j - 1) * LDW; }

  // One evaluation of FCN at the caller's own X and Y into column 1, counted by the budget.
  void evaluate_here() {
    FCN(X, Y, col(1));
    if (budget) REQ[req::BUDGET] -= 1.0;
  }
};

// Entry checks, defaults and step bounds. Returns true when the integration is to run;
// false when the call is over (CTRL[MODE] then holds an error code or its final mode).
bool d02paf_entry(D02PAFCall& call, const int& NCW);

// The integration loop, from the start of a step sequence to a return.
void d02paf_loop(D02PAFCall& call);

}  // namespace batchrect
