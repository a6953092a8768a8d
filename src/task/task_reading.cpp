/*
 * Fills the run from the open task channel, one free-form read statement per record group, then
 * derives what follows from the values. Each statement starts at the channel's next record, so the
 * readers must be called in the order of the file's records, and derive_drawing only after the
 * header and the flows.
 */
#include "task/task_reading.h"

#include <cstdint>

#include "task/run_modes.h"

namespace batchrect {

using textio::Target;

textio::Name20 task_file_name(std::string_view arg) {
  textio::Name20 name = textio::make_name20(arg);
  if (textio::trimmed(name).empty()) {
    name = textio::make_name20("task06.txt");
  }
  return name;
}

void read_header_values(Run& run) {
  run.task.read_free({Target::I4(run.NTAR).named("NTAR"), Target::R8(run.LZ).named("LZ"),
                      Target::I2(run.NCALC).named("NCALC"), Target::I1(run.MODE).named("MODE"),
                      Target::L(run.NEWCHART).named("NEWCHART")});
  // MTAR = NTAR + 1, formed without overflow for any NTAR that fits its field.
  const std::int64_t mtar = static_cast<std::int64_t>(run.NTAR) + 1;
  // NTAR itself stays as read; only MTAR is held to 0..MAXTAR + 1, so an NTAR of -5 gives 0.
  run.MTAR = mtar > MAXTAR + 1 ? MAXTAR + 1 : static_cast<int>(mtar < 0 ? 0 : mtar);
}

void read_times(Run& run) {
  Calculation& c = run.calc;
  run.task.read_free(
      {Target::R8(c.TEND).named("TEND"), Target::I4(c.NSTEP).named("NSTEP"), Target::L(c.FRESH).named("FRESH")});
}

void read_flows(Run& run) {
  Calculation& c = run.calc;
  run.task.read_free(
      {Target::R8(c.QP).named("QP"), Target::R8(c.FL).named("FL"), Target::L(c.EMPTYLD).named("EMPTYLD")});
}

void read_file_names(Run& run) {
  Calculation& c = run.calc;
  run.task.read_free({Target::T(c.CONC_IN).named("input CONC_FILE"), Target::T(c.CONC_OUT).named("output CONC_FILE"),
                      Target::T(c.REP_FILE).named("REP_FILE"), Target::T(c.BMP_FILE).named("BMP_FILE")});
}

void read_component_records(Run& run) {
  Calculation& c = run.calc;
  for (int i = 0; i < NKOMP; ++i) {
    // One statement per component, so each starts on a new record.
    run.task.read_free({Target::R4(c.COEF[i]).named("COEF", i + 1), Target::I2(run.ICOL[i]).named("ICOL", i + 1)});
  }
}

void derive_drawing(Run& run) {
  Calculation& c = run.calc;
  // Distillate is drawn when the rate, in single precision, reaches 0.02 g/min.
  c.DRATE = static_cast<float>(c.QP - c.FL);
  // Cleared first because only one branch below sets it; an earlier calculation's value would
  // otherwise survive.
  c.REFLCHART = false;
  // A negative rate, FL above QP, also counts as no draw: QP 10 and FL 12 give -2.
  if (c.DRATE < 0.02f) {
    c.DRAWON = false;
    if (charts_at_total_reflux(run.MODE)) c.REFLCHART = true;
  } else {
    c.DRAWON = true;
  }
}


}  // namespace batchrect
