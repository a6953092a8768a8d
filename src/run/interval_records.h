#pragma once
// The records of one output interval, as the time loop writes them before integrating it.
#include "task/run_state.h"

namespace batchrect {

// Amounts and top-tray temperature, then the cube, the receiver and the top tray's vapour,
// on the console and in the report (and a row of the run's table when one is kept). The
// calculation's CONC must hold the liquid percentages of its state; on return it holds the
// vapour percentages. WKUB and WCOL are the amounts in the cube and the receiver, g.
void write_interval_records(Run& run, double WKUB, double WCOL);

}  // namespace batchrect
