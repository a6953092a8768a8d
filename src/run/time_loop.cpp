/*
 * Steps one calculation through its output intervals. At the start of each interval the state Y is
 * converted into CONC and written to the console, report, CSV and profile; the state is then
 * integrated to the interval's end and charted. Integration goes through run.integration when one
 * is set, otherwise through D02PAF. CONC is shared working space that holds first liquid and then
 * vapour, so the order of the writes matters.
 */
#include "run/time_loop.h"

#include <cstdio>

#include "guard/work_limit.h"
#include "life/interval_flush.h"
#include "life/stop_request.h"
#include "model/components.h"
#include "model/conversions.h"
#include "model/durekt02.h"
#include "model/equilibrium.h"
#include "run/interval_records.h"
#include "solvers/d02paf.h"
#include "task/run_modes.h"
#include "textio/write.h"

namespace batchrect {

using textio::Value;

namespace {

constexpr double TOL = 1.0e-5;
constexpr int KDENS = 3;       // the component whose percentage selects the density
constexpr std::int16_t SCALE = 4;  // chart units per percent and per degree

// --stats of the exact path: what its integration of the calculation cost.
void report_merson_counts(const Run& run, std::uint64_t evaluations) {
  std::fprintf(stderr, "batchrect: calculation %d, merson integrator: %llu evaluations of the column "
               "equations\n", run.calc.ICALC, static_cast<unsigned long long>(evaluations));
}

}  // namespace

// On entry CONC must hold the liquid, NKOMP values per stage, from the cube at stage 0 to the
// receiver at MTAR - 1. On return it holds vapour instead.
void write_interval_records(Run& run, double WKUB, double WCOL) {
  Calculation& c = run.calc;
  const Column& col = run.column;
  const RecordLayouts& L = run.layouts;
  const int MTAR = run.MTAR;
  const double kg = 0.001f;
  // Widened to double, 273.15f is about 273.149994, so a double literal would shift the
  // temperatures by about 6e-6.
  const double ttop = col.TBOIL[MTAR - 2] - static_cast<double>(273.15f);
  const double time = static_cast<double>(c.TPROC) + c.TCUR;

  textio::write_layout(run.console, L.interval_console,
                       {Value::R8(time), Value::R8(WKUB), Value::R8(WCOL), Value::R8(ttop), Value::I4(c.ICALC)});
  const double RHOKUB = density_of(c.CONC[KDENS - 1]);
  const double RHOCOL = density_of(c.CONC[(MTAR - 1) * NKOMP + KDENS - 1]);
  textio::write_layout(run.report, L.interval_report,
                       {Value::R8(time), Value::R8(WKUB * kg), Value::R8(WCOL * kg),
                        Value::R8(WKUB * kg / RHOKUB), Value::R8(WCOL * kg / RHOCOL), Value::R8(ttop)});

  const double* cube = c.CONC;
  const double* receiver = c.CONC + (MTAR - 1) * NKOMP;
  textio::write_layout(run.console, L.composition, cube, NKOMP);
  textio::write_layout(run.report, L.composition, cube, NKOMP);
  textio::write_layout(run.report, L.composition, receiver, NKOMP);
  textio::write_layout(run.console, L.composition, receiver, NKOMP);
  const double tcube = col.TBOIL[0] - static_cast<double>(273.15f);
  // The row is opened while cube and receiver still point at liquid; the second conversion below
  // overwrites that same array.
  run.csv.begin_row(c.ICALC, CsvRowKind::Interval, c.TPROC, c.TCUR, WKUB, WCOL, ttop, tcube, cube, receiver);
  run.profile.hold_liquid(c.CONC, MTAR - 1);

  AZPCONC(col.YVAP, c.CONC, AZPC, NKOMP, MTAR, KBASE);
  const double* top_vapour = c.CONC + (MTAR - 2) * NKOMP;
  textio::write_layout(run.console, L.composition, top_vapour, NKOMP);
  textio::write_layout(run.report, L.composition, top_vapour, NKOMP);
  run.csv.end_row(top_vapour);
  run.profile.write_rows(c.ICALC, CsvRowKind::Interval, c.TPROC, c.TCUR, col.TBOIL, c.CONC);
}

void run_time_loop(Run& run) {
  Calculation& c = run.calc;
  Column& col = run.column;
  IntegratorArrays& ia = run.integrator;
  ColumnRhs equations(col);
  // Built once before the loop, so one work budget covers all D02PAF intervals of the calculation.
  WorkLimitedRhs rhs(equations, run, kMaxStageEvaluations);
  const int MTAR = run.MTAR;
  const int N = MTAR * NKOMP;
  const double D = c.QP - c.FL;

  if (run.integration != nullptr) run.integration->begin(run);
  IntervalFlush flush;
  double interval_end = c.TCUR;
  // Records describe the start of an interval: from TCUR = 0 with HSTEP = 10 and NSTEP = 3 they
  // are written at 0, 10 and 20, while TLAST becomes 30.
  for (std::int32_t k = 1; k <= c.NSTEP; ++k) {
    AZPCONC(c.Y, c.CONC, AZPC, NKOMP, MTAR, KBASE);
    // interval_end is still this interval's start. With D = 2 and both times at 10, LKUB = 100
    // gives 80 and LD = 5 gives 25.
    const double WKUB = col.LKUB - D * interval_end;
    const double WCOL = col.LD + D * c.TCUR;
    write_interval_records(run, WKUB, WCOL);
    // The interval's records go through to their files, so a run killed later keeps them;
    // a stop on request ends the run here, after the whole interval.
    flush.at_interval_end(run);
    stop_if_requested(run, static_cast<double>(c.TPROC) + c.TCUR);

    interval_end += c.HSTEP;
    // An interval of zero length is not integrated: going from 0 to 0 would leave the
    // integrator in a state that refuses every later call of the run.
    bool ended_early = false;
    if (interval_end != c.TCUR) {
      if (run.integration != nullptr) {
        ended_early = !run.integration->advance(run, interval_end);
        check_interval_result(run, c.TCUR);
      } else {
        // A landing leaves mode 2 and the next step size in CTRL, so the following interval can
        // continue without sizing a first step again.
        D02PAF(c.TCUR, interval_end, N, c.Y, ia.CTRL, TOL, rhs, ia.REQ, ia.STEPC, ia.STATS, ia.W, N, 7,
               ia.state);
        check_interval_result(run, interval_end);
      }
    }

    const bool vapour = charts_top_vapour(run.MODE);
    AZPCONC1(vapour ? col.YVAP : c.Y, c.CPLOT, AZPC, c.COEF, NKOMP, MTAR, SCALE, run.NPT, KBASE,
             run.MDAT, static_cast<std::int16_t>(vapour ? MTAR - 2 : MTAR - 1), c.DRAWON, c.REFLCHART,
             col.TBOIL);
    // Tested only after charting, so the point reached by a shortened interval is still drawn and
    // TLAST records the time actually reached.
    if (ended_early) {
      interval_end = c.TCUR;
      break;
    }
  }
  c.TLAST = interval_end;
  if (run.integration != nullptr) {
    run.integration->end(run);
  } else if (run.stats) {
    report_merson_counts(run, rhs.evaluations());
  }
}

}  // namespace batchrect
