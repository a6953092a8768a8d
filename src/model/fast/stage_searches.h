#pragma once
// The boiling-point searches of a run of consecutive stages, a few side by side on one
// thread: each search waits on its own residual, so several of them keep the
// processor busy where one would leave it waiting.
#include <cstdint>

#include "model/column.h"

namespace batchrect {

// What the searches of a run of stages leave besides TBOIL and YVAP.
struct StageTally {
  double last_sump = 0.0;         // the last vapour sum of the run's last stage
  std::uint64_t evaluations = 0;  // residual evaluations
};

// TBOIL and YVAP of stages first+1 .. end (first counts from 0) from the
// pseudo-component fractions X. Each stage's search is the one the zero finder's driver
// makes over the whole bracket: the same residuals in the same order, so the same
// doubles whichever stages run beside it. Writes only those stages' TBOIL and YVAP.
void search_stages(const double* X, Column& col, int first, int end, StageTally& tally);

}  // namespace batchrect
