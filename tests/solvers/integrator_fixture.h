#pragma once
// Test fixture for the integrator: a right-hand side that records where it is evaluated and
// refuses to run away, and the integrator's arrays in one place.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "solvers/d02paf.h"
#include "solvers/d02paf_arrays.h"
#include "solvers/rhs.h"

namespace batchrect {

struct Runaway : std::runtime_error {
  Runaway() : std::runtime_error("right-hand side evaluated absurdly often") {}
};

struct Problem : Rhs {
  std::function<void(double, const double*, double*)> f;
  std::vector<double> at;  // abscissae of the evaluations, in order
  std::size_t limit = 200000;

  explicit Problem(std::function<void(double, const double*, double*)> rhs) : f(std::move(rhs)) {}
  void operator()(const double& x, const double* y, double* out) override {
    at.push_back(x);
    if (at.size() > limit) throw Runaway();
    f(x, y, out);
  }
  std::size_t calls() const { return at.size(); }
};

struct Integrator {
  int N;
  int LDW;
  int NCW;
  double X = 0.0;
  double XFIN = 0.0;
  double TOL = 1.0e-5;
  std::vector<double> Y;
  std::vector<double> W;
  double CTRL[ctrl::SIZE] = {};
  double REQ[req::SIZE] = {};
  double STEPC[stepc::SIZE] = {};
  double STATS[stats::SIZE] = {};
  D02PAFState state;

  explicit Integrator(int n, int ncw = 7) : N(n), LDW(n), NCW(ncw), Y(n, 0.0), W(n * ncw, 0.0) {}

  // Element (i, j) of W, both counted from 1.
  double& w(int i, int j) { return W[(j - 1) * LDW + (i - 1)]; }

  void run(Problem& p) {
    D02PAF(X, XFIN, N, Y.data(), CTRL, TOL, p, REQ, STEPC, STATS, W.data(), LDW, NCW, state);
  }
};

}  // namespace batchrect
