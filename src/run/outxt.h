#pragma once
// A per-stage table: one record of (20(1X,E14.8,1X)) per stage I1..I2 (counted from 1).
#include "textio/channel.h"
#include "textio/layout.h"

namespace batchrect {

void OUTXT(const double* A, int N, int M, textio::RecordSink& IUNIT, int I1, int I2,
           const textio::Layout& stage_table);

}  // namespace batchrect
