#pragma once
// End conditions of a calculation (--stop-when): a quantity of the column passing a value.
//
//   [N:]QUANTITY OP VALUE
//
// QUANTITY is `head` (the top tray's boiling temperature, °C), `receiver` or `cube` (the
// liquid there, g), `receiver%I` or `vapour%I` (mass percent of component I in the
// receiver's liquid or in the vapour leaving the top tray); OP is `>=` or `>` (the
// quantity rises to or through VALUE) or `<=` or `<` (it falls). With `N:` the condition
// belongs to calculation N alone, without it to every calculation. A condition that holds
// at the start of a calculation ends it only after it has been false: it is met where the
// quantity crosses VALUE in its direction.
#include <string>

#include "model/column.h"

namespace batchrect {

enum class StopQuantity { Head, Receiver, Cube, ReceiverPercent, VapourPercent };

struct StopCondition {
  int calculation = 0;  // 0: every calculation
  StopQuantity quantity = StopQuantity::Head;
  int component = 0;    // 1 ... NKOMP for the percentages
  bool rising = true;   // >= or >
  double value = 0.0;
  std::string text;     // as given
};

// Reads one condition; false with a one-line reason when the text is not one.
bool parse_stop_condition(const std::string& text, StopCondition& out, std::string& error);

// The condition's quantity less its value at time T of the calculation for the state Y,
// whose equilibrium (TBOIL, YVAP) the column holds: zero where the condition is met.
double stop_distance(const StopCondition& c, const double& T, const double* Y, const Column& col);

}  // namespace batchrect
