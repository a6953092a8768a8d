/*
 * Writes the chosen rows of a stage table, one record each, and stops at row M if I2 is larger.
 */
#include "run/outxt.h"

#include "textio/write.h"

namespace batchrect {

void OUTXT(const double* A, int N, int M, textio::RecordSink& IUNIT, int I1, int I2,
           const textio::Layout& stage_table) {
  for (int i = I1; i <= I2 && i <= M; ++i) {
    textio::write_layout(IUNIT, stage_table, A + (i - 1) * N, static_cast<std::size_t>(N));
  }
}

}  // namespace batchrect
