/*
 * Keeps the Fortran-style formats of the run's records as ready-made layout objects, grouped by
 * when in a calculation they are used. A writer takes one layout and a list of values, as
 * stop_with does with sum_error, so the values must follow the order and types of the layout's
 * fields.
 */
#pragma once
// The layouts of the run's formatted records, parsed once at start-up.
#include "textio/layout.h"

namespace batchrect {

struct RecordLayouts {
  // Start of a calculation
  textio::Layout stage_table{"(20(1X,E14.8,1X))"};
  textio::Layout calc_number{"(' NUMBER OF CALCULATIONS ',I4)"};
  textio::Layout counts{"(' NUMBER OF COMPONENTS',I4,' NUMBER OF TAR ',I4,/)"};
  textio::Layout amounts{
      "(' QUANTITY IN A CUBE ',F8.4,'(kg), IN A CONTAINER ',F8.4,'(kg),  RETENTION ON TAR ',F5.2,"
      "'(g)',/,' INITIAL TIME ',E13.5,' TIME FINISH ',E13.5)"};
  // The console shows flows in kg/min with exponents, the report in g/min with fixed decimals, so
  // the two need differently scaled values.
  textio::Layout flows_console{"(' FLOW VAPOR,LIQUID (kg/min)',3(3X,E12.5),' TOTAL TAR  ',0P,I3,2X,E10.3)"};
  textio::Layout flows_report{"(' FLOW VAPOR,LIQUID (g/min)',3(3X,F8.3),5X,' TOTAL TAR  ',0P,I3,3X,F10.3)"};
  textio::Layout sum_error{"(' SUM CONC TAR ',2(1X,I3),' -- ',E14.8)"};

  // Every output interval
  textio::Layout interval_console{"(2X,F10.2,3X,F10.4,4X,F10.4,4X,F8.2,2X,I3)"};
  textio::Layout interval_report{"(2X,F10.2,2(1X,F14.5,' kg'),2(1X,F14.5,' lt'),2X,F8.2,1X,'grad C')"};
  textio::Layout composition{"(2X,15(1X,E14.8,1X))"};

  // End of a calculation
  textio::Layout chart_point{"(2X,I5,4X,10(2X,I4))"};
  textio::Layout final_heading{"(' FINAL CONCENTRATION VALUES')"};
  textio::Layout final_amounts{"(2X,10(2X,F14.4))"};
  // The temperature field comes after ten composition fields, so ten values must precede it.
  textio::Layout final_stage{"(2X,10(1X,E14.8,1X),F8.2,1X,'grad C')"};
  textio::Layout balance_totals{"('  MAT. BALANCE ON BEGIN, ON END',2(2X,F12.4,2X))"};
  textio::Layout balance_components{"(10(2X,F12.4),/)"};
};

}  // namespace batchrect
