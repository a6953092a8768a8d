#pragma once
// The boiling-point searches of a run of consecutive stages on one thread: several of
// them at once, so that the processor is kept busy where one search, waiting on its own
// residual, would leave it idle.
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
// Runs the routine below that this processor takes.
void search_stages(const double* X, Column& col, int first, int end, StageTally& tally);

// The routines, all with the contract of search_stages and the same doubles:
using StageSearches = void (*)(const double* X, Column& col, int first, int end, StageTally& tally);
// six searches side by side in slots of one resumable zero finder each (any x86-64);
void search_stages_slots(const double* X, Column& col, int first, int end, StageTally& tally);
// blocks of four stages in lock-step in the lanes of AVX2 registers (only where
// host_has_avx2(); measured, not chosen: see host_stage_searches);
void search_stages_lanes4(const double* X, Column& col, int first, int end, StageTally& tally);
// blocks of eight stages in lock-step in the lanes of AVX-512 registers (only where
// host_has_avx512()).
void search_stages_lanes8(const double* X, Column& col, int first, int end, StageTally& tally);

// The routine this processor runs: the eight lanes where it has AVX-512, else the slots.
StageSearches host_stage_searches();

}  // namespace batchrect
