#pragma once
// The column parameters that run control sets and the equilibrium results that
// every evaluation of the column equations leaves behind.
#include <cstdint>

namespace batchrect {

inline constexpr int NKOMP = 10;   // components
inline constexpr int KBASE = 8;    // the base component
inline constexpr int MAXTAR = 100; // stages the model holds
inline constexpr int MAXY = 2000;  // composition values the model holds (MAXTAR * NKOMP)

class StageTeam;

struct Column {
  double QP = 0.0;    // vapour flow, g/min
  double FL = 0.0;    // reflux flow, g/min
  double LKUB = 0.0;  // liquid in the cube at time 0 of the calculation, g
  double LD = 0.0;    // liquid in the receiver at time 0, g
  double LZ = 0.0;    // hold-up of every tray, g
  int MTAR = 0;       // stages: cube, trays, receiver

  double TBOIL[MAXTAR] = {};  // boiling temperature per stage, K; 0.0 when the search failed
  double YVAP[MAXY] = {};     // equilibrium vapour fractions (x*P, not normalised)
  double SUMP = 0.0;          // sum of x*P of the last residual evaluation

  std::uint64_t NRES = 0;     // residual evaluations so far: the measure of a run's cost

  StageTeam* team = nullptr;  // threads for the stage searches; none: the caller's alone
};

}  // namespace batchrect
