/*
 * Brings a calculation from its input concentration file to the point where integration can start.
 * The values are read and checked as percentages, the start balance is taken from them, and only
 * then are they converted into the state Y, from which RAVID02 finds the boiling temperatures and
 * vapours. A failed check ends the run through stop_with before anything is computed from the
 * values.
 */
#include "run/initial_state.h"

#include <cmath>

#include "guard/findings.h"
#include "guard/task_checks.h"
#include "model/components.h"
#include "model/conversions.h"
#include "model/equilibrium.h"
#include "model/matbal.h"
#include "run/outxt.h"
#include "task/run_errors.h"
#include "textio/write.h"

namespace batchrect {

using textio::Value;

namespace {

void write_start_records(Run& run) {
  const Calculation& c = run.calc;
  const Column& col = run.column;
  const RecordLayouts& L = run.layouts;
  // The single-precision constant widens to 0.0010000000475, so 5000 g is shown from 5.000000237
  // kg.
  const double kg = 0.001f;
  textio::write_layout(run.console, L.calc_number, {Value::I4(c.ICALC)});
  textio::write_layout(run.console, L.counts, {Value::I4(NKOMP), Value::I4(run.MTAR)});
  textio::write_layout(run.console, L.amounts,
                       {Value::R8(col.LKUB * kg), Value::R8(col.LD * kg), Value::R8(run.LZ),
                        Value::R8(c.TCUR), Value::R8(c.TEND)});
  textio::write_layout(run.console, L.flows_console,
                       {Value::R8(c.QP * kg), Value::R8(c.FL * kg), Value::R8(col.LD * kg),
                        Value::I4(run.MTAR), Value::R8(run.LZ)});
  textio::write_layout(run.report, L.flows_report,
                       {Value::R8(c.QP), Value::R8(c.FL), Value::R8(col.LD), Value::I4(run.MTAR),
                        Value::R8(run.LZ)});
}

}  // namespace

void load_initial_state(Run& run) {
  Calculation& c = run.calc;
  Column& col = run.column;
  // RAVID02 is given only the Column, so the stage count and flows are copied there before any
  // model call.
  col.QP = c.QP;
  col.FL = c.FL;
  col.LZ = run.LZ;
  col.MTAR = run.MTAR;

  run.conc_in.open_existing(textio::trimmed(c.CONC_IN));
  run.report.open_append(textio::trimmed(c.REP_FILE));
  // REPEXIST was set when the block was read, before this open could create the file, so a new
  // report gets its heading once and an existing one is just continued.
  if (!c.REPEXIST) {
    textio::write_free(run.report, {Value::T("REPORT OF BATCH RECTIFICATION CALCULATIONS (KG, LT)")});
  }

  std::size_t lines[MAXTAR] = {};
  read_state_values(run, lines);
  run.conc_in.close();
  const std::string_view name = textio::trimmed(c.CONC_IN);
  // A fresh charge has one composition line to check, a continuation one for each of the MTAR
  // stages.
  warn_all(run, negative_percentages(run, name, lines, c.FRESH ? 1 : run.MTAR));
  if (!c.FRESH) warn_all(run, state_of_another_column(run, name));

  if (cube_amount_negative(col.LKUB)) stop_with(run, RunError::AmountInCube, {Value::R8(col.LKUB)});
  if (process_time_negative(c.TPROC)) stop_with(run, RunError::CollectorOrTime, {Value::R8(col.LD), Value::R4(c.TPROC)});
  if (cube_runs_dry(c, col.LKUB)) stop_with(run, RunError::CubeRunsDry, {Value::R8(c.TEND)});

  if (c.FRESH) {
    textio::write_free(run.report, {Value::T(" CONCENTRATIONS OF COMPONENTS IN A CUBIC CONTAINER")});
    OUTXT(c.CONC, NKOMP, run.MTAR, run.report, 1, run.MTAR, run.layouts.stage_table);
  }

  // Stops at the first stage whose percentages do not add up; the message counts stages from 1, so
  // j = 0 is reported as stage 1.
  for (int j = 0; j < run.MTAR; ++j) {
    double S = 0.0;
    for (int i = 0; i < NKOMP; ++i) S += c.CONC[j * NKOMP + i];
    if (sum_is_off(S)) {
      stop_with(run, RunError::CompositionSum, {Value::I4(c.ICALC), Value::I4(j + 1), Value::R8(S)});
    }
  }

  MATBAL(c.CONC, col.LKUB, col.LD, run.LZ, c.BAL0, NKOMP, run.MTAR, c.BALK0);
  // The interval length: TEND = 120 with NSTEP = 60 gives steps of 2 min.
  c.HSTEP = (c.TEND - 0.0) / c.NSTEP;
  CONCAZP(c.Y, c.CONC, AZPC, NKOMP, run.MTAR, KBASE);
  write_start_records(run);
  RAVID02(c.Y, col);
}

}  // namespace batchrect
