#include "solvers/d02yaf.h"

#include <cmath>

#include "solvers/machine_constants.h"

namespace batchrect {

namespace {

// The doubles nearest to the Merson coefficients; the step multiplies by them and never
// divides by 3, 6 or 5.
constexpr double SIXTH = 0.16666666666666666;
constexpr double THIRD = 0.3333333333333333;
constexpr double EIGHTH = 0.125;
constexpr double THREE_EIGHTHS = 0.375;
constexpr double HALF = 0.5;
constexpr double THREE_HALVES = 1.5;
constexpr double TWO = 2.0;
constexpr double TWO_THIRDS = 0.6666666666666666;
constexpr double FIFTH = 0.2;
constexpr double FOUR_THIRDS = 1.3333333333333333;

}  // namespace

// Stage values live in the columns of W: column 1 holds f at the start and is only read;
// columns 2, 3 and 6 carry the stages; column NCW holds the slope combination g until the
// noise flag replaces it. On return column 2 is the old Y, column 3 a copy of column 1 and
// column 6 the error estimate.
void D02YAF(const double& X, const double& H, const int& N, double* Y, Rhs& FCN, double* W,
            const int& LDW, const int& NCW) {
  double* f1 = W;
  double* w2 = W + LDW;
  double* w3 = W + 2 * LDW;
  double* w6 = W + 5 * LDW;
  double* wk = W + (NCW - 1) * LDW;
  double xs;  // the stage abscissa handed to FCN

  // Each stage's abscissa is handed to FCN with the stage values it forms element by
  // element, so a model that shares its evaluation out forms them where it evaluates.
  const double h = H;
  const ElementWiseOf second([=](int b, int e) {
    for (int i = b; i < e; ++i) w3[i] = (THIRD * h) * f1[i] + Y[i];
  });
  xs = X + THIRD * H;
  FCN.formed(xs, second, N, w3, w6);  // f2

  const ElementWiseOf third([=](int b, int e) {
    for (int i = b; i < e; ++i) w3[i] = (f1[i] + w6[i]) * (SIXTH * h) + Y[i];
  });
  xs = X + THIRD * H;
  FCN.formed(xs, third, N, w3, w6);  // f3

  const ElementWiseOf fourth([=](int b, int e) {
    for (int i = b; i < e; ++i) w2[i] = (THREE_EIGHTHS * w6[i] + EIGHTH * f1[i]) * h + Y[i];
  });
  xs = X + HALF * H;
  FCN.formed(xs, fourth, N, w2, w3);  // f4

  const ElementWiseOf fifth([=](int b, int e) {
    for (int i = b; i < e; ++i) {
      const double f3 = w6[i];
      const double f4 = w3[i];
      wk[i] = THREE_HALVES * f3 + (-(THIRD * f1[i]) - FOUR_THIRDS * f4);
      w2[i] = (TWO * f4 + (HALF * f1[i] - THREE_HALVES * f3)) * h + Y[i];
    }
  });
  xs = X + H;
  FCN.formed(xs, fifth, N, w2, w6);  // f5

  const double noise_scale = std::fabs(H) * (FIFTH * 30.0 * X02AJF());
  for (int i = 0; i < N; ++i) {
    const double y0 = Y[i];
    const double f4 = w3[i];
    const double f5 = w6[i];
    const double g = wk[i];
    w2[i] = y0;
    Y[i] = (TWO_THIRDS * f4 + (f1[i] + f5) * SIXTH) * H + y0;
    const double e = (SIXTH * f5 + g) * (FIFTH * H);
    w6[i] = e;
    const double a = std::fabs(f5) * SIXTH;
    const double b = std::fabs(g);
    wk[i] = (std::fabs(e) <= (a >= b ? a : b) * noise_scale) ? 1.0 : 0.0;
    w3[i] = f1[i];
  }
}

}  // namespace batchrect
