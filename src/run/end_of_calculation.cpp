/*
 * Closes one calculation: draws the chart if one is due, turns the integrated state into
 * percentages, then passes the final state to the console, the output concentration file, the
 * run's table, the profile and the report. The column's LKUB and LD are still without the
 * distillate DISTIL, so the output file and the table apply it for themselves. Only write_balance
 * stores it in the column, which is why it comes after them.
 */
#include "run/end_of_calculation.h"

#include "chart/outbmp1.h"
#include "model/components.h"
#include "model/conversions.h"
#include "model/matbal.h"
#include "run/clock.h"
#include "task/run_modes.h"
#include "textio/write.h"

namespace batchrect {

using textio::Value;

namespace {

// Rounds to single precision and widens again: 0.1 becomes 0.100000001490116.
double single(double x) { return static_cast<double>(static_cast<float>(x)); }

// With NEWCHART, each calculation that has DRAWON or REFLCHART set draws its own chart. Without it
// the points gather over the run and one chart follows the last calculation, after the third when
// NCALC is 3, provided NPT is above 0.
void draw_chart_when_due(Run& run) {
  const Calculation& c = run.calc;
  const bool collected = c.DRAWON || c.REFLCHART;
  const bool due = (run.NEWCHART && collected) || (!run.NEWCHART && c.ICALC == run.NCALC && run.NPT > 0);
  if (!due) return;
  OUTBMP1(run.HEAD, run.PAL, run.ROW, textio::trimmed(c.BMP_FILE), run.MDAT, run.NPT, run.ICOL,
          run.console, run.report);
  if (lists_chart_data(run.MODE)) {
    textio::write_free(run.report, {Value::T(" DATA FOR THE GRAPH "), Value::I2(run.NPT)});
    for (int n = 1; n <= run.NPT; ++n) {
      Value v[1 + NKOMP];
      v[0] = Value::I4(n);
      for (int i = 0; i < NKOMP; ++i) v[1 + i] = Value::I4(run.MDAT[(n - 1) * NSERIES + i]);
      textio::write_layout(run.report, run.layouts.chart_point, v, 1 + NKOMP);
    }
  }
}

// The final state, laid out so that it reads back as a continuation's input.
void write_output_conc_file(Run& run, double DISTIL) {
  const Calculation& c = run.calc;
  const Column& col = run.column;
  const RecordLayouts& L = run.layouts;
  textio::OutChannel& out = run.conc_out;
  out.open_new_version(textio::trimmed(c.CONC_OUT));
  textio::write_layout(out, L.final_amounts,
                       {Value::R8(single(col.LKUB - DISTIL)), Value::R8(single(DISTIL + col.LD)),
                        Value::R8(single(c.TLAST + static_cast<double>(c.TPROC))), Value::R8(single(run.LZ))});
  for (int j = 0; j < run.MTAR; ++j) {
    Value v[NKOMP + 1];
    for (int i = 0; i < NKOMP; ++i) v[i] = Value::R8(c.CONC[j * NKOMP + i]);
    // TBOIL is in kelvin. The constant widens to 273.149993896, so 373.15 gives 100.0000061, and a
    // stage with the marker TBOIL = 0.0 gives about -273.15.
    v[NKOMP] = Value::R8(col.TBOIL[j] - static_cast<double>(273.15f));
    // The receiver's record ends after its tenth value: it has no boiling temperature.
    const std::size_t n = j < run.MTAR - 1 ? NKOMP + 1 : NKOMP;
    textio::write_layout(out, L.final_stage, v, n);
  }
  textio::write_free(out, nullptr, 0);
  if (writes_vapour_block(run.MODE)) {
    textio::write_free(out, {Value::T("  VAPOR ")});
    textio::write_free(out, nullptr, 0);
    for (int j = 0; j < run.MTAR; ++j) textio::write_layout(out, L.composition, c.Y + j * NKOMP, NKOMP);
  }
  out.close();
}

// Moves the distillate from cube to receiver before MATBAL, so that BAL1 and BALK1 describe the
// end state and can stand beside the start values BAL0 and BALK0. A second call would move it
// twice.
void write_balance(Run& run, double DISTIL) {
  Calculation& c = run.calc;
  Column& col = run.column;
  const RecordLayouts& L = run.layouts;
  col.LKUB = col.LKUB - DISTIL;
  col.LD = col.LD + DISTIL;
  MATBAL(c.CONC, col.LKUB, col.LD, run.LZ, c.BAL1, NKOMP, run.MTAR, c.BALK1);
  textio::write_layout(run.report, L.balance_totals, {Value::R8(c.BAL0), Value::R8(c.BAL1)});
  Value v[NKOMP];
  for (int i = 0; i < NKOMP; ++i) v[i] = Value::R8(c.BALK0[i]);
  textio::write_layout(run.report, L.balance_components, v, NKOMP);
  for (int i = 0; i < NKOMP; ++i) v[i] = Value::R8(c.BALK1[i]);
  textio::write_layout(run.report, L.balance_components, v, NKOMP);
}

}  // namespace

void finish_calculation(Run& run) {
  Calculation& c = run.calc;
  Column& col = run.column;
  const RecordLayouts& L = run.layouts;

  draw_chart_when_due(run);
  // Y has to be converted into CONC first, because the next conversion overwrites Y.
  AZPCONC(c.Y, c.CONC, AZPC, NKOMP, run.MTAR, KBASE);
  // The state vector is not needed again in this calculation: it now holds the vapour percentages.
  AZPCONC(col.YVAP, c.Y, AZPC, NKOMP, run.MTAR, KBASE);
  run.end_time = read_clock();

  // Vapour drawn less reflux returned, over the elapsed time: QP = 50, FL = 40 and TLAST = 30 move
  // 300 g from cube to receiver.
  const double DISTIL = (c.QP - c.FL) * c.TLAST;
  textio::write_free(run.report, nullptr, 0);
  textio::write_layout(run.console, L.final_heading, static_cast<const Value*>(nullptr), 0);
  textio::write_layout(run.console, L.composition, c.CONC, NKOMP);
  textio::write_layout(run.console, L.composition, c.CONC + (run.MTAR - 1) * NKOMP, NKOMP);
  write_output_conc_file(run, DISTIL);
  // The final state in the table: the amounts the output file rounds, in full precision.
  run.csv.begin_row(c.ICALC, CsvRowKind::Final, c.TPROC, c.TLAST, col.LKUB - DISTIL, col.LD + DISTIL,
                    col.TBOIL[run.MTAR - 2] - static_cast<double>(273.15f),
                    col.TBOIL[0] - static_cast<double>(273.15f), c.CONC, c.CONC + (run.MTAR - 1) * NKOMP);
  // Row MTAR - 2 is the top tray: with MTAR = 12, row 0 is the cube, rows 1 to 10 are the trays
  // and row 11 is the receiver.
  run.csv.end_row(c.Y + (run.MTAR - 2) * NKOMP);
  run.profile.hold_liquid(c.CONC, run.MTAR - 1);
  run.profile.write_rows(c.ICALC, CsvRowKind::Final, c.TPROC, c.TLAST, col.TBOIL, c.Y);
  if (writes_balance(run.MODE)) write_balance(run, DISTIL);
  // The next calculation's load_initial_state opens its report again in append mode.
  run.report.close();
}

}  // namespace batchrect
