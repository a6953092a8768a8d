// Boiling temperature and equilibrium vapour of every stage.
#include <cmath>

#include "model/equilibrium.h"
#include "model/vapour_pressure.h"
#include "solvers/c05adf.h"

namespace batchrect {

namespace {
constexpr double TMIN = 300.0;   // K, lower end of the search for every stage
constexpr double TMAX = 450.0;   // K, upper end
constexpr double TTOL = 1.0e-4;  // K, absolute tolerance on the boiling temperature
constexpr double FTOL = 0.0;     // residual threshold: only an exact zero stops early

// The vapour pressures at the two ends of the search. Every stage's search starts
// with a residual at TMIN and one at TMAX, so these twenty powers are the same for
// every stage of every evaluation and are computed once.
struct BracketEnds {
  BracketEnds() {
    vapour_pressures(TMIN, low);
    vapour_pressures(TMAX, high);
  }
  double low[NKOMP];
  double high[NKOMP];
};

const BracketEnds& bracket_ends() {
  static const BracketEnds ends;
  return ends;
}
}  // namespace

// Each stage is solved on its own over the whole interval, without a starting
// guess. A stage whose last vapour sum is far from 1 (it boils below TMIN) gets
// the marker TBOIL = 0.0; one that boils above TMAX keeps TMAX. YVAP is left as
// the last residual evaluation of each stage made it, SUMP as the last one of the
// last stage made it.
void RAVID02(const double* X, Column& col) {
  const BracketEnds& ends = bracket_ends();
  double sump = 0.0;
  std::uint64_t evaluations = 0;
  // The residual of stage J at T: the bubble-point sum less 1, its vapour into YVAP.
  auto residual = [&](double& T, const double* XS, int& J) {
    ++evaluations;
    double P[NKOMP];
    const double* PT = P;
    if (T == TMIN) {
      PT = ends.low;
    } else if (T == TMAX) {
      PT = ends.high;
    } else {
      vapour_pressures(T, P);
    }
    const int o = (J - 1) * NKOMP;
    sump = bubble_sum(PT, XS + o, col.YVAP + o);
    return sump - 1.0;
  };
  const double* XS = X;
  for (int j = 1; j <= col.MTAR; ++j) {
    int J = j;
    double T = 0.0;
    int ISTAT = 0;
    C05ADF(TMIN, TMAX, TTOL, FTOL, residual, T, XS, J, ISTAT);
    col.TBOIL[j - 1] = T;
    if (std::fabs(sump) > 1.0 + TTOL) col.TBOIL[j - 1] = 0.0;
  }
  col.SUMP = sump;
  col.NRES += evaluations;
}

}  // namespace batchrect
