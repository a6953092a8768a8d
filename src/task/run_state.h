#pragma once
// Everything a run keeps: what lives across calculations (Run) and what one
// calculation reads, derives and integrates (Calculation).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/column.h"
#include "solvers/d02paf.h"
#include "table/csv_table.h"
#include "table/profile_table.h"
#include "task/interval_integrator.h"
#include "task/record_layouts.h"
#include "textio/channel.h"
#include "textio/value.h"

namespace batchrect {

inline constexpr int MAXPT = 2500;  // chart points a run can collect
inline constexpr int NSERIES = 11;  // chart series: ten components and the top-tray temperature

struct ClockTime {
  std::int16_t hours = 0, minutes = 0, seconds = 0;
};

// The integrator's arrays: zero at program start, then only the integrator writes them.
struct IntegratorArrays {
  double CTRL[6] = {};
  double REQ[5] = {};
  double STEPC[3] = {};
  double STATS[14] = {};
  double W[MAXY * 7] = {};
  D02PAFState state;
};

// One calculation's block of the task file and what follows from it.
struct Calculation {
  int ICALC = 0;
  double TEND = 0.0;       // final time as read
  std::int32_t NSTEP = 0;
  bool FRESH = true;
  double QP = 0.0, FL = 0.0;
  bool EMPTYLD = false;
  // Blank until a block names them: a slash before the names leaves them so.
  textio::Name20 CONC_IN = textio::make_name20(""), CONC_OUT = textio::make_name20(""),
                 REP_FILE = textio::make_name20(""), BMP_FILE = textio::make_name20("");
  float COEF[NKOMP] = {};
  float DRATE = 0.0f;
  bool DRAWON = false, REFLCHART = false, REPEXIST = false;

  float TPROC = 0.0f;      // process time elapsed before this calculation
  double HSTEP = 0.0;      // output interval
  double TCUR = 0.0;       // time reached by the integrator
  double TLAST = 0.0;      // end of the last interval
  double CONC[MAXY] = {};  // mass percentages, stage after stage
  double Y[MAXY] = {};     // pseudo-component fractions: the integrated state
  double BAL0 = 0.0, BAL1 = 0.0;
  float BALK0[20] = {}, BALK1[20] = {};
  double CPLOT[NKOMP] = {};
};

// An output name of the task as the task file writes it, and the name used.
struct OutputName {
  std::string whole, used;
  std::size_t line = 0;
};

struct Run {
  Run() : console(6), task(5), conc_in(7), conc_out(7), report(9) {}

  textio::OutChannel console;
  textio::InChannel task;
  textio::InChannel conc_in;
  textio::OutChannel conc_out;
  textio::OutChannel report;
  RecordLayouts layouts;
  CsvTable csv;  // --csv: the run as one table
  ProfileTable profile;  // --profile: every stage at every record

  // Header of the task file
  std::int32_t NTAR = 0;
  double LZ = 0.0;
  std::int16_t NCALC = 0;
  std::int8_t MODE = 0;
  bool NEWCHART = true;
  int MTAR = 0;

  // Chart state
  std::uint8_t PAL[1024] = {};
  std::uint8_t HEAD[54] = {};
  std::uint8_t ROW[MAXPT] = {};
  std::int16_t MDAT[NSERIES * MAXPT] = {};
  std::int16_t NPT = 0;
  std::int16_t ICOL[NSERIES] = {};

  ClockTime start_time, end_time;

  Column column;
  IntegratorArrays integrator;
  Calculation calc;

  // Every output name of the task so far: two that meet only because of the cut to 20
  // characters are worth a warning.
  std::vector<OutputName> output_names;
  // Where warnings go: standard error; null for none.
  std::FILE* warnings = stderr;

  // The integrator the command line chose; null for the exact path's (D02PAF).
  IntervalIntegrator* integration = nullptr;
  // --stats: each calculation's counts of the integration on standard error.
  bool stats = false;
};

}  // namespace batchrect
