// Boiling temperature and equilibrium vapour of every stage.
#include "model/equilibrium.h"
#include "model/fast/stage_searches.h"
#include "model/fast/stage_team.h"

namespace batchrect {

// Each stage is solved on its own over the whole interval, without a starting
// guess. A stage whose last vapour sum is far from 1 (it boils below TMIN) gets
// the marker TBOIL = 0.0; one that boils above TMAX keeps TMAX. YVAP is left as
// the last residual evaluation of each stage made it, SUMP as the last one of the
// last stage made it.
void RAVID02(const double* X, Column& col) {
  if (col.team != nullptr) {
    col.team->search(X, col);
    return;
  }
  StageTally tally;
  search_stages(X, col, 0, col.MTAR, tally);
  col.SUMP = tally.last_sump;
  col.NRES += tally.evaluations;
}

}  // namespace batchrect
