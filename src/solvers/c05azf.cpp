// The zero finder's engine behind its reverse-communication interface: the state of the
// search is kept in the caller's work array between calls, ISTATE says which value the caller
// has brought, and every end of the search sets ISTATE = 0 and ISTAT = 0.
#include "solvers/c05azf.h"

#include <cstring>

#include "solvers/zero_search.h"

namespace batchrect {

namespace {

bool refused(const double& XTOL, const int& ITEST, const int& ISTATE) {
  if (ISTATE != -1 && (ISTATE < 1 || ISTATE > 4)) return true;
  return XTOL <= 0.0 || ITEST < 0 || ITEST > 2;
}

// Where an ending leaves the other end: an exact zero is both ends, a search that met its
// tolerance hands back c unless its values were growing; every other end leaves XC as it was.
void end_search(const ZeroSearchState& s, ZeroPass ending, const double& X, double& XC) {
  if (ending == ZeroPass::ExactZero) XC = X;
  if (ending == ZeroPass::WithinTolerance && s.growth >= 0.0) XC = s.c;
}

// One pass from the value the caller brought: ISTATE 2 (the first start point), 3 (the
// second) or 4 (a new b). Started with both values (ISTATE = -1), the first is FX and the
// second the one the caller put in WRK(1); FX then holds the second on return.
ZeroPass pass(ZeroSearchState& s, const ZeroTolerance& tol, double& X, double& XC, double& FX,
              int& ISTATE) {
  switch (ISTATE) {
    case -1: {
      const double second = s.c;
      s.b = X;
      ISTATE = 3;
      const ZeroPass first = take_first_start_value(s, FX, X, XC);
      if (first != ZeroPass::NeedsValue) return first;
      FX = second;
      ISTATE = 4;
      return take_second_start_value(s, tol, FX, X, XC);
    }
    case 2: {
      ISTATE = 3;
      return take_first_start_value(s, FX, X, XC);
    }
    case 3:
      ISTATE = 4;
      return take_second_start_value(s, tol, FX, X, XC);
    default:
      return take_new_value(s, tol, FX, X, XC);
  }
}

}  // namespace

void C05AZF(double& X, double& XC, double& FX, const double& XTOL, const int& ITEST, double* WRK,
            int& ISTATE, int& ISTAT) {
  if (refused(XTOL, ITEST, ISTATE)) {
    ISTATE = 0;
    ISTAT = 0;
    return;
  }
  ZeroSearchState s;
  std::memcpy(&s, WRK, sizeof s);
  if (ISTATE == 1) {
    // A start without values: first the value at X.
    s.b = X;
    ISTATE = 2;
  } else {
    const ZeroPass p = pass(s, zero_tolerance(XTOL, ITEST), X, XC, FX, ISTATE);
    if (p != ZeroPass::NeedsValue) {
      end_search(s, p, X, XC);
      ISTATE = 0;
      ISTAT = 0;
    }
  }
  std::memcpy(WRK, &s, sizeof s);
}

}  // namespace batchrect
