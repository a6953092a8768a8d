// Bracketing zero finder: driver C05ADF over the engine C05AZF, and the machine constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "solvers/c05adf.h"
#include "solvers/c05azf.h"
#include "solvers/machine_constants.h"

namespace batchrect {
namespace {

// Records every abscissa at which the driver asks for a value. After `limit` calls it answers
// 0.0, which ends any search, so a search that would never end fails the test instead of hanging.
struct Recorder {
  std::function<double(double)> f;
  std::vector<double> at;
  int limit = 10000;
};

double recorded(double& x, Recorder& rec, const int& /*unused*/) {
  rec.at.push_back(x);
  if (static_cast<int>(rec.at.size()) >= rec.limit) return 0.0;
  return rec.f(x);
}

struct Search {
  double X = -12345.0;
  int ISTAT = 99;
  Recorder rec;
};

Search run_search(double A, double B, double EPS, double FTOL, std::function<double(double)> f) {
  Search s;
  s.rec.f = std::move(f);
  int pass2 = 0;
  C05ADF(A, B, EPS, FTOL, recorded, s.X, s.rec, pass2, s.ISTAT);
  return s;
}

TEST(MachineConstants, ExactPowersOfTwo) {
  EXPECT_EQ(X02AJF(), 2.7755575615628914e-17);
  EXPECT_EQ(X02AJF(), 0x1p-55);
  EXPECT_EQ(X02AKF(), 2.938735877055719e-39);
  EXPECT_EQ(X02AKF(), 0x1p-128);
}

// Searches whose whole course is known by hand: the points evaluated, in order, and the result.
TEST(ZeroFinder, ShortSearches) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double A, B, EPS, FTOL;
    std::function<double(double)> f;
    std::vector<double> calls;
    double X;
  };
  const std::vector<Case> cases = {
      {"linear step lands on the zero", 300.0, 450.0, 1.0e-4, 0.0,
       [](double x) { return x - 400.0; }, {300.0, 450.0, 400.0}, 400.0},
      {"ends given in falling order", 450.0, 300.0, 1.0e-4, 0.0,
       [](double x) { return x - 400.0; }, {450.0, 300.0, 400.0}, 400.0},
      {"no sign change returns B", -1.0, 2.0, 1.0e-4, 0.0,
       [](double x) { return x * x + 1.0; }, {-1.0, 2.0}, 2.0},
      {"zero at A", 300.0, 450.0, 1.0e-4, 0.0,
       [](double x) { return x - 300.0; }, {300.0}, 300.0},
      {"zero at B", 300.0, 450.0, 1.0e-4, 0.0,
       [](double x) { return x - 450.0; }, {300.0, 450.0}, 450.0},
      {"bracket already within EPS, b = B first", 0.0, 5.0e-5, 1.0e-4, 0.0,
       [](double x) { return x - 3.0e-5; }, {0.0, 5.0e-5}, 0.0},
      {"bracket already within EPS, ends exchanged", 0.0, 5.0e-5, 1.0e-4, 0.0,
       [](double x) { return x - 2.0e-5; }, {0.0, 5.0e-5}, 0.0},
      // An infinite end: b = A, c = a = B. P = (b - a) f(b) and Q = f(a) - f(b) are both
      // infinite, so P <= TOL Q and the smallest step TOL = 5e-5 is taken, which rounds back
      // to A. The next linear step has P = 0 (a = b): TOL again, and then d = a = b ends the
      // rational step.
      {"infinite end B", -1.0e300, inf, 1.0e-4, 0.0, [](double x) { return x - 400.0; },
       {-1.0e300, inf, -1.0e300, -1.0e300}, -1.0e300},
      // Finite ends whose half-width overflows: f(A) is the larger, so b = B, a = c = A, and
      // m = -inf; the same two smallest steps (towards c, -5e-5) round back to B.
      {"ends whose distance overflows", -1.6e308, 1.5e308, 1.0e-4, 0.0,
       [](double x) { return x - 400.0; }, {-1.6e308, 1.5e308, 1.5e308, 1.5e308}, 1.5e308},
      // |f(A)| = FTOL exactly does not end the search; |f(B)| < FTOL does.
      {"FTOL is a strict bound", 300.0, 450.0, 1.0e-4, 1.0e6,
       [](double x) { return (x - 400.0) * (x - 400.0) * (x - 400.0); }, {300.0, 450.0}, 450.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Search s = run_search(c.A, c.B, c.EPS, c.FTOL, c.f);
    EXPECT_EQ(s.rec.at, c.calls);
    EXPECT_EQ(s.X, c.X);
    EXPECT_EQ(s.ISTAT, 0);
  }
}

TEST(ZeroFinder, RefusedArgumentsLeaveXAndCallNothing) {
  struct Case {
    double A, B, EPS;
  };
  for (const Case& c : {Case{300.0, 450.0, 0.0}, Case{300.0, 450.0, -1.0e-4},
                        Case{400.0, 400.0, 1.0e-4}}) {
    Search s = run_search(c.A, c.B, c.EPS, 0.0, [](double x) { return x - 400.0; });
    EXPECT_TRUE(s.rec.at.empty());
    EXPECT_EQ(s.X, -12345.0);
    EXPECT_EQ(s.ISTAT, 0);
  }
}

// Smooth functions with known zeros: the result lies within EPS of the zero (the final bracket
// is no wider than EPS), and the work stays within a small multiple of pure bisection's.
TEST(ZeroFinder, ConvergesWithinBisectionBudget) {
  struct Case {
    const char* what;
    double A, B, EPS;
    std::function<double(double)> f;
    double root;
  };
  const double pi = 3.14159265358979323846;
  const std::vector<Case> cases = {
      {"steep tanh", 300.0, 450.0, 1.0e-4,
       [](double x) { return std::tanh((x - 372.123) / 0.5); }, 372.123},
      {"cubic", 300.0, 450.0, 1.0e-4,
       [](double x) { double u = x - 350.5; return u * u * u + u; }, 350.5},
      {"logarithm", 300.0, 450.0, 1.0e-4, [](double x) { return std::log(x / 321.7); }, 321.7},
      {"exponential", 0.0, 4.0, 1.0e-9, [](double x) { return std::exp(x) - 2.0; }, std::log(2.0)},
      {"cosine, falling", 0.0, 3.0, 1.0e-6, [](double x) { return std::cos(x); }, pi / 2.0},
      {"flat then sudden", 300.0, 450.0, 1.0e-4,
       [](double x) { return x < 440.0 ? -1.0 : x - 440.0; }, 440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Search s = run_search(c.A, c.B, c.EPS, 0.0, c.f);
    EXPECT_LE(std::fabs(s.X - c.root), c.EPS);
    const double bisections = std::ceil(std::log2(std::fabs(c.B - c.A) / c.EPS));
    EXPECT_LE(static_cast<double>(s.rec.at.size()), 2.0 + 4.0 * bisections);
  }
}

// Tolerances down to and below the spacing of doubles at the zero, on wide brackets. Each search
// must either move or end with b and c a few spacings apart: the result lies within
// max(EPS, four spacings at the zero) of the known zero, no point is asked for twice in a row (a
// step that rounded back to b), and the work stays within a small multiple of bisection's down
// to that same width.
TEST(ZeroFinder, TolerancesBelowTheSpacingOfDoubles) {
  struct Problem {
    const char* what;
    double A, B;
    std::function<double(double)> f;
    double root;
  };
  const std::vector<Problem> problems = {
      {"1 - 1/x^2 over 24 decades", 1.0e-12, 1.0e12, [](double x) { return 1.0 - 1.0 / (x * x); },
       1.0},
      {"1 - 1/x^2 over 20 decades", 1.0e-10, 1.0e10, [](double x) { return 1.0 - 1.0 / (x * x); },
       1.0},
      {"a x exp(b x), a and b negative", -9.0, 31.0,
       [](double x) { return -40.0 * x * std::exp(-x); }, 0.0},
      {"(x - 3)^3", -1.0e10, 1.0e10, [](double x) { double u = x - 3.0; return u * u * u; }, 3.0},
      {"x^19", -10.0, 100.0, [](double x) { return std::pow(x, 19.0); }, 0.0},
      {"6 (x - 2)^5, one end far", -1.0e10, 10.0,
       [](double x) { double u = x - 2.0; return 6.0 * u * u * u * u * u; }, 2.0},
      {"6 (x - 2)^5, both ends far", -1.0e10, 1.0e10,
       [](double x) { double u = x - 2.0; return 6.0 * u * u * u * u * u; }, 2.0},
  };
  const double spacing_at_one = std::ldexp(1.0, -52);
  for (const Problem& p : problems) {
    for (double EPS : {1.0e-5, 1.0e-8, 1.0e-12, 1.0e-15}) {
      SCOPED_TRACE(testing::Message() << p.what << ", EPS " << EPS);
      Search s = run_search(p.A, p.B, EPS, 0.0, p.f);
      const double width = std::max(EPS, 4.0 * spacing_at_one * std::fabs(p.root));
      EXPECT_LE(std::fabs(s.X - p.root), width) << "X = " << s.X;
      EXPECT_EQ(s.ISTAT, 0);
      EXPECT_EQ(std::adjacent_find(s.rec.at.begin(), s.rec.at.end()), s.rec.at.end());
      const double bisections = std::ceil(std::log2(std::fabs(p.B - p.A) / width));
      EXPECT_LE(static_cast<double>(s.rec.at.size()), 2.0 + 4.0 * bisections);
    }
  }
}

// A function that turns NaN inside the bracket makes b NaN; the search must still end.
TEST(ZeroFinder, NaNBestPointEndsTheSearch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Search s = run_search(300.0, 450.0, 1.0e-4, 0.0,
                        [nan](double x) { return x < 420.0 ? x - 410.0 : nan; });
  EXPECT_LT(s.rec.at.size(), 50u);
  EXPECT_EQ(s.ISTAT, 0);
}

// The engine driven by hand, started without values (ISTATE = 1), with a relative test.
TEST(ZeroFinderEngine, ReverseCommunicationFromColdStart) {
  auto f = [](double x) { return x * x - 2.0e12; };  // zero at sqrt(2)*1e6
  double WRK[17];
  double X = 1.0e6, XC = 2.0e6, FX = 0.0;
  int ISTATE = 1, ISTAT = 7;
  const double XTOL = 1.0e-10;
  const int ITEST = 2;

  C05AZF(X, XC, FX, XTOL, ITEST, WRK, ISTATE, ISTAT);
  EXPECT_EQ(ISTATE, 2);
  EXPECT_EQ(X, 1.0e6);  // first the value at the first start point
  EXPECT_EQ(ISTAT, 7);  // left alone while values are wanted
  FX = f(X);
  C05AZF(X, XC, FX, XTOL, ITEST, WRK, ISTATE, ISTAT);
  EXPECT_EQ(ISTATE, 3);
  EXPECT_EQ(X, 2.0e6);  // then at the second
  int passes = 0;
  while (ISTATE != 0 && passes < 200) {
    FX = f(X);
    C05AZF(X, XC, FX, XTOL, ITEST, WRK, ISTATE, ISTAT);
    ++passes;
  }
  EXPECT_EQ(ISTATE, 0);
  EXPECT_EQ(ISTAT, 0);
  EXPECT_NEAR(X, std::sqrt(2.0) * 1.0e6, 1.0e-10 * 1.5e6);
  EXPECT_LE(std::fabs(X - XC), 1.0e-10 * std::fabs(X) + 1.0);
}

// Started without values towards an infinite end: the same course as the driver's search
// towards B = inf, the points asked for handed back in order.
TEST(ZeroFinderEngine, InfiniteSecondStartPointEndsAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  double WRK[17];
  double X = -1.0e300, XC = inf, FX = 0.0;
  int ISTATE = 1, ISTAT = 7;
  std::vector<double> asked;
  C05AZF(X, XC, FX, 1.0e-4, 1, WRK, ISTATE, ISTAT);
  while (ISTATE != 0 && asked.size() < 100) {
    asked.push_back(X);
    FX = X - 400.0;
    C05AZF(X, XC, FX, 1.0e-4, 1, WRK, ISTATE, ISTAT);
  }
  EXPECT_EQ(asked, (std::vector<double>{-1.0e300, inf, -1.0e300, -1.0e300}));
  EXPECT_EQ(ISTATE, 0);
  EXPECT_EQ(ISTAT, 0);
  EXPECT_EQ(X, -1.0e300);
}

TEST(ZeroFinderEngine, NoSignChangeAndRefusedStates) {
  double WRK[17];
  // Started with both values: X ends at the second start point, XC at the first.
  double X = 1.0, XC = 3.0, FX = 5.0;
  WRK[0] = 7.0;
  int ISTATE = -1, ISTAT = 9;
  C05AZF(X, XC, FX, 1.0e-6, 0, WRK, ISTATE, ISTAT);
  EXPECT_EQ(ISTATE, 0);
  EXPECT_EQ(ISTAT, 0);
  EXPECT_EQ(X, 3.0);
  EXPECT_EQ(XC, 1.0);

  struct Case {
    int istate;
    double xtol;
    int itest;
  };
  for (const Case& c : {Case{0, 1.0e-6, 0}, Case{5, 1.0e-6, 0}, Case{-2, 1.0e-6, 0},
                        Case{1, 0.0, 0}, Case{2, -1.0, 1}, Case{1, 1.0e-6, 3},
                        Case{1, 1.0e-6, -1}}) {
    double x = 1.0, xc = 3.0, fx = 2.0;
    int istate = c.istate, istat = 9;
    C05AZF(x, xc, fx, c.xtol, c.itest, WRK, istate, istat);
    EXPECT_EQ(istate, 0);
    EXPECT_EQ(istat, 0);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(xc, 3.0);
    EXPECT_EQ(fx, 2.0);
  }
}

}  // namespace
}  // namespace batchrect
