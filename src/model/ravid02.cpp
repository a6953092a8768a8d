// Boiling temperature and equilibrium vapour of every stage.
#include <cmath>

#include "model/equilibrium.h"
#include "solvers/c05adf.h"

namespace batchrect {

namespace {
constexpr double TMIN = 300.0;   // K, lower end of the search for every stage
constexpr double TMAX = 450.0;   // K, upper end
constexpr double TTOL = 1.0e-4;  // K, absolute tolerance on the boiling temperature
constexpr double FTOL = 0.0;     // residual threshold: only an exact zero stops early
}  // namespace

// Each stage is solved on its own over the whole interval, without a starting
// guess. A stage whose last vapour sum is far from 1 (it boils below TMIN) gets
// the marker TBOIL = 0.0; one that boils above TMAX keeps TMAX. YVAP is left as
// the last residual evaluation of each stage made it.
void RAVID02(const double* X, Column& col) {
  auto residual = [&col](double& T, const double* XS, int& J) { return RAV_1(T, XS, J, col); };
  const double* XS = X;
  for (int j = 1; j <= col.MTAR; ++j) {
    int J = j;
    double T = 0.0;
    int ISTAT = 0;
    C05ADF(TMIN, TMAX, TTOL, FTOL, residual, T, XS, J, ISTAT);
    col.TBOIL[j - 1] = T;
    if (std::fabs(col.SUMP) > 1.0 + TTOL) col.TBOIL[j - 1] = 0.0;
  }
}

}  // namespace batchrect
