#include "run/task_file.h"

#include <cstdint>
#include <cstring>

#include "guard/findings.h"
#include "guard/output_refusal.h"
#include "guard/task_checks.h"
#include "task/run_errors.h"
#include "task/run_modes.h"
#include "textio/write.h"

namespace batchrect {

using textio::Value;

void read_task_header(Run& run) {
  read_header_values(run);
  const std::int64_t mtar = static_cast<std::int64_t>(run.NTAR) + 1;
  if (grey_temperature(run.MODE)) run.ICOL[10] = 252;
  if (first_line_incorrect(run)) stop_with(run, RunError::FirstLine);

  // The column equations need a tray between cube and receiver and a hold-up on it,
  // and the model holds at most 100 stages: refuse anything else before integrating.
  if (too_many_stages(run)) stop_with(run, RunError::TooManyStages, {Value::I4(run.NTAR)});
  if (no_tray(run)) stop_with(run, RunError::NoTray, {Value::I4(static_cast<std::int32_t>(mtar))});
  if (no_hold_up(run)) stop_with(run, RunError::NoHoldUp, {Value::R8(run.LZ)});
}

void read_calculation_block(Run& run, int ICALC) {
  Calculation& c = run.calc;
  c.ICALC = ICALC;
  c.TCUR = 0.0;
  if (run.NEWCHART) {
    run.NPT = 0;
    std::memset(run.MDAT, 0, sizeof run.MDAT);
  }

  read_times(run);
  if (times_incorrect(c)) stop_with(run, RunError::TimeOrIntervals);
  if (chart_over_capacity(run)) {
    stop_with(run, RunError::ChartCapacity, {Value::I2(run.NPT)});
  }

  read_flows(run);
  if (reflux_above_vapour(c)) stop_with(run, RunError::RefluxAboveVapour, {Value::R8(c.QP), Value::R8(c.FL)});
  // A negative reflux would feed liquid out of the top tray, a negative boil-up draw vapour
  // down into the cube: the balances lose their meaning before any record shows it.
  if (flows_impossible(c)) stop_with(run, RunError::NegativeFlow, {Value::R8(c.QP), Value::R8(c.FL)});

  derive_drawing(run);

  read_file_names(run);
  warn_all(run, cut_block_names(run));
  c.REPEXIST = textio::file_exists(textio::trimmed(c.REP_FILE));
  if (echoes_file_names(run.MODE)) {
    textio::write_free(run.console, {Value::T(" INPUT CONC_FILE ,OUTPUT CONC_FILE, REP_FILE, BMP_FILE")});
    auto name = [](const textio::Name20& n) { return Value::T(std::string_view(n.data(), n.size())); };
    textio::write_free(run.console, {name(c.CONC_IN), name(c.CONC_OUT), name(c.REP_FILE), name(c.BMP_FILE)});
  }

  read_component_records(run);
  refuse_destructive_outputs(run);
  if (ICALC == run.NCALC) warn_all(run, values_after_last_block(run));
}

}  // namespace batchrect
