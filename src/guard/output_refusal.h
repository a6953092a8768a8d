#pragma once
// Outputs of a calculation that would destroy the user's own files: an output that is
// the task file, two different outputs on one file, a report or chart that is the
// calculation's input. The input and output concentration file may be one file: a
// continuation that replaces its own state is a normal use.
#include <string>
#include <vector>

#include "task/run_state.h"

namespace batchrect {

struct Collision {
  const char* first;   // "TASK FILE", "INPUT CONC_FILE", "OUTPUT CONC_FILE", "REP_FILE", "BMP_FILE"
  const char* second;  // the output that would destroy it
  textio::Name20 name; // the second's name as the task file gives it
};

// Whether this calculation draws a chart, known as soon as its block is read: with
// NEWCHART every calculation that collects points; without, the last one when any did.
bool chart_is_due(const Run& run);

// Every destructive pairing of the calculation's files, most harmful first.
std::vector<Collision> destructive_collisions(const Run& run);

// Error 11 for the first such pairing, before the calculation writes anything.
void refuse_destructive_outputs(Run& run);

}  // namespace batchrect
