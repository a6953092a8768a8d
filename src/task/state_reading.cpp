#include "task/state_reading.h"

namespace batchrect {

using textio::Target;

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

}  // namespace

void read_state_values(Run& run, std::size_t* lines) {
  if (run.calc.FRESH) {
    read_fresh_start(run, lines);
  } else {
    read_continuation(run, lines);
  }
}


}  // namespace batchrect
