#include "run/initial_state.h"

#include <cmath>

#include "model/components.h"
#include "model/conversions.h"
#include "model/equilibrium.h"
#include "model/matbal.h"
#include "run/findings.h"
#include "run/outxt.h"
#include "run/run_errors.h"
#include "run/task_checks.h"
#include "textio/write.h"

namespace batchrect {

using textio::Target;
using textio::Value;

namespace {

// The receiver never starts quite empty: its amount divides the receiver equations.
const double kLDFloor = static_cast<double>(1.0e-5f);

// One stage's ten percentages, stage numbered from 1.
void read_stage(textio::InChannel& in, double* stage, int number) {
  Target t[NKOMP];
  for (int i = 0; i < NKOMP; ++i) t[i] = Target::R8(stage[i]).named("CONC", i + 1, number);
  in.read_free(t, NKOMP);
}

void read_fresh_start(Run& run, std::size_t* lines) {
  Calculation& c = run.calc;
  Column& col = run.column;
  run.conc_in.read_free({Target::R8(col.LKUB).named("LKUB")});
  read_stage(run.conc_in, c.CONC, 1);
  lines[0] = run.conc_in.statement_line();
  col.LD = kLDFloor;
  c.TPROC = 0.0f;
  // Trays and receiver start with the composition of the charge.
  for (int j = 1; j < run.MTAR; ++j) {
    for (int i = 0; i < NKOMP; ++i) c.CONC[j * NKOMP + i] = c.CONC[i];
  }
  // The trays are filled from the charge.
  col.LKUB = col.LKUB - static_cast<double>(run.MTAR - 2) * run.LZ;
}

void read_continuation(Run& run, std::size_t* lines) {
  Calculation& c = run.calc;
  Column& col = run.column;
  run.conc_in.read_free(
      {Target::R8(col.LKUB).named("LKUB"), Target::R8(col.LD).named("LD"), Target::R4(c.TPROC).named("TPROC")});
  if (c.EMPTYLD || col.LD < kLDFloor) col.LD = kLDFloor;
  for (int j = 0; j < run.MTAR; ++j) {
    read_stage(run.conc_in, c.CONC + j * NKOMP, j + 1);
    lines[j] = run.conc_in.statement_line();
  }
}

void write_start_records(Run& run) {
  const Calculation& c = run.calc;
  const Column& col = run.column;
  const RecordLayouts& L = run.layouts;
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

void read_state_values(Run& run, std::size_t* lines) {
  if (run.calc.FRESH) {
    read_fresh_start(run, lines);
  } else {
    read_continuation(run, lines);
  }
}

void load_initial_state(Run& run) {
  Calculation& c = run.calc;
  Column& col = run.column;
  col.QP = c.QP;
  col.FL = c.FL;
  col.LZ = run.LZ;
  col.MTAR = run.MTAR;

  run.conc_in.open_existing(textio::trimmed(c.CONC_IN));
  run.report.open_append(textio::trimmed(c.REP_FILE));
  if (!c.REPEXIST) {
    textio::write_free(run.report, {Value::T("REPORT OF BATCH RECTIFICATION CALCULATIONS (KG, LT)")});
  }

  std::size_t lines[MAXTAR] = {};
  read_state_values(run, lines);
  run.conc_in.close();
  const std::string_view name = textio::trimmed(c.CONC_IN);
  warn_all(run, negative_percentages(run, name, lines, c.FRESH ? 1 : run.MTAR));
  if (!c.FRESH) warn_all(run, state_of_another_column(run, name));

  if (cube_amount_negative(col.LKUB)) stop_with(run, RunError::AmountInCube, {Value::R8(col.LKUB)});
  if (process_time_negative(c.TPROC)) stop_with(run, RunError::CollectorOrTime, {Value::R8(col.LD), Value::R4(c.TPROC)});
  if (cube_runs_dry(c, col.LKUB)) stop_with(run, RunError::CubeRunsDry, {Value::R8(c.TEND)});

  if (c.FRESH) {
    textio::write_free(run.report, {Value::T(" CONCENTRATIONS OF COMPONENTS IN A CUBIC CONTAINER")});
    OUTXT(c.CONC, NKOMP, run.MTAR, run.report, 1, run.MTAR, run.layouts.stage_table);
  }

  for (int j = 0; j < run.MTAR; ++j) {
    double S = 0.0;
    for (int i = 0; i < NKOMP; ++i) S += c.CONC[j * NKOMP + i];
    if (sum_is_off(S)) {
      stop_with(run, RunError::CompositionSum, {Value::I4(c.ICALC), Value::I4(j + 1), Value::R8(S)});
    }
  }

  MATBAL(c.CONC, col.LKUB, col.LD, run.LZ, c.BAL0, NKOMP, run.MTAR, c.BALK0);
  c.HSTEP = (c.TEND - 0.0) / c.NSTEP;
  CONCAZP(c.Y, c.CONC, AZPC, NKOMP, run.MTAR, KBASE);
  write_start_records(run);
  RAVID02(c.Y, col);
}

}  // namespace batchrect
