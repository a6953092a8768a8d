#pragma once
// The run's numbered errors: each writes its records and ends the run with its stop text.
#include <initializer_list>

#include "task/run_state.h"
#include "textio/value.h"

namespace batchrect {

enum class RunError {
  AmountInCube,      // 1: the trays take more than the charge
  CollectorOrTime,   // 2: process time below zero
  RefluxAboveVapour, // 3
  TimeOrIntervals,   // 4
  FirstLine,         // 5
  CubeRunsDry,       // 6
  ChartCapacity,     // 7
  CompositionSum,    // 7: a stage's percentages do not add up to 100
  TaskFileOpen,      // 8
  TooManyStages,     // 9: more stages than the model holds
  NoTray,            // 9: a column without a tray between cube and receiver
  NoHoldUp,          // 9: trays that hold no liquid
  TooMuchWork,       // 10: the integration needs more steps than a calculation may take
  StateNotANumber,   // 10: the state or its equilibrium is not finite, or the integrator stalled
  OneFileTwoUses,    // 11: an output would replace the task file, the input or another output
  NegativeFlow,      // 12: a vapour or reflux flow below zero (or not a finite number)
};

// Writes the error's console record (and its report record, where it has one,
// when the report is open) with the values after its text, then throws RunStop.
[[noreturn]] void stop_with(Run& run, RunError error, std::initializer_list<textio::Value> values = {});

}  // namespace batchrect
