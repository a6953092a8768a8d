// Every routine of the stage searches this processor can run, the lanes of each width
// and the slots, gives every stage the bits its own scalar search gives it: the boiling
// temperature, the vapour, the run's last vapour sum and the count of residuals, over
// random columns of 1 to 100 stages, runs that start and end at every place of a block,
// and liquids that end their searches in every way a search can end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bits.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/pow10s_avx512.h"
#include "model/fast/stage_searches.h"
#include "model/fast/vapour_pressure.h"
#include "solvers/zero_finder.h"

namespace batchrect {
namespace {

using testing::bits_of;

// What one stage's search leaves.
struct StageResult {
  double TBOIL = 0.0;
  double y[NKOMP] = {};
  double sump = 0.0;
  int evaluations = 0;
  std::vector<double> abscissas;  // where the residuals were taken, in order
};

// The stage's search alone: the resumable zero finder over [300, 450] K to 1e-4 K, each
// residual from the pressures two components at a time and the vapour sum in component
// order. A search whose last vapour sum is far from 1 gets the marker 0.0.
StageResult scalar_search(const double* x) {
  StageResult r;
  ZeroFinder search;
  search.start(300.0, 450.0, 1.0e-4, 0.0);
  for (;;) {
    const double T = search.abscissa();
    double P[NKOMP];
    vapour_pressures_pairs(&T, 1, P);
    r.sump = bubble_sum(P, x, r.y);
    r.abscissas.push_back(T);
    ++r.evaluations;
    if (search.give(r.sump - 1.0)) break;
  }
  r.TBOIL = std::fabs(r.sump) > 1.0 + 1.0e-4 ? 0.0 : search.abscissa();
  return r;
}

// The fraction of component k, near where the other components leave it, at which the
// vapour sum of the liquid x at T is exactly 1 (the residual there an exact zero); x[k]
// is left as it was where no fraction within a few units in the last place gives it.
bool tune_to_exact_zero(std::vector<double>& x, int k, double T) {
  double P[NKOMP];
  vapour_pressures_pairs(&T, 1, P);
  double rest = 0.0;
  for (int i = 0; i < NKOMP; ++i) rest += i == k ? 0.0 : P[i] * x[i];
  const double keep = x[k];
  x[k] = (1.0 - rest) / P[k];
  for (int step = 0; step < 8; ++step) x[k] = std::nextafter(x[k], -HUGE_VAL);
  for (int step = 0; step < 16; ++step, x[k] = std::nextafter(x[k], HUGE_VAL)) {
    double y[NKOMP];
    if (bubble_sum(P, x.data(), y) == 1.0) return true;
  }
  x[k] = keep;
  return false;
}

// Liquids whose search meets an exact zero of the residual at its residual `at`: at
// TMIN (1), at TMAX (2), and at the first step between them (3). The first two are a
// pure component at the fraction whose vapour sum there is 1. The first step is the
// secant through the ends, and the vapour pressures are convex in T, so a liquid of
// positive fractions never has its zero there; two components, one of them negative,
// put the secant's zero on the liquid's own zero at r (two linear conditions on the two
// fractions), and the fraction of the first is then tuned by a few units in the last
// place, which leaves the secant's abscissa where it was, until the residual there is
// exactly 0. Only the liquids whose search does end there are kept.
std::vector<std::vector<double>> liquids_with_exact_zeros() {
  std::vector<std::vector<double>> found;
  for (int at = 1; at <= 3; ++at) {
    for (int k = 0; k < NKOMP; ++k) {
      std::vector<double> x(NKOMP, 0.0);
      if (at < 3) {
        x[k] = 1.0;
        if (!tune_to_exact_zero(x, k, at == 1 ? 300.0 : 450.0)) continue;
      } else {
        const int m = (k + 3) % NKOMP;
        const double r = 330.0 + 9.0 * k;
        const double T[3] = {300.0, 450.0, r};
        double P[3][NKOMP];
        for (int t = 0; t < 3; ++t) vapour_pressures_pairs(&T[t], 1, P[t]);
        // Pk(r) xk + Pm(r) xm = 1 and the chord of f over [300, 450] zero at r.
        const double a11 = P[2][k], a12 = P[2][m];
        const double a21 = (450.0 - r) * P[0][k] + (r - 300.0) * P[1][k];
        const double a22 = (450.0 - r) * P[0][m] + (r - 300.0) * P[1][m];
        const double det = a11 * a22 - a12 * a21;
        x[k] = (a22 - 150.0 * a12) / det;
        x[m] = (150.0 * a11 - a21) / det;
      }
      for (int tries = 0; tries < 6; ++tries) {
        const StageResult r = scalar_search(x.data());
        if (r.evaluations == at && r.sump == 1.0) {
          found.push_back(x);
          break;
        }
        if (r.evaluations < at || !tune_to_exact_zero(x, k, r.abscissas[at - 1])) break;
      }
    }
  }
  return found;
}

// Random liquids of every kind: fractions that boil inside the bracket, the same scaled
// so far down that they boil above it or so far up that they boil below it, one or two
// components alone, an empty liquid, one with a fraction that is NaN or infinite, and the
// liquids with exact zeros.
std::vector<double> random_column(std::mt19937_64& rng, int stages,
                                  const std::vector<std::vector<double>>& exact) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> X(static_cast<std::size_t>(stages) * NKOMP, 0.0);
  for (int j = 0; j < stages; ++j) {
    double* x = &X[static_cast<std::size_t>(j) * NKOMP];
    const int kind = static_cast<int>(rng() % 10);
    if (kind == 9 && !exact.empty()) {
      const std::vector<double>& e = exact[rng() % exact.size()];
      for (int i = 0; i < NKOMP; ++i) x[i] = e[i];
      continue;
    }
    double total = 0.0;
    for (int i = 0; i < NKOMP; ++i) total += x[i] = unit(rng) * unit(rng);
    for (int i = 0; i < NKOMP; ++i) x[i] /= total;
    if (kind == 5) {
      for (int i = 0; i < NKOMP; ++i) x[i] *= 1.0e-3 * unit(rng);  // boils above TMAX
    } else if (kind == 6) {
      for (int i = 0; i < NKOMP; ++i) x[i] *= 1.0e3 * (1.0 + unit(rng));  // boils below TMIN
    } else if (kind == 7) {
      const int a = static_cast<int>(rng() % NKOMP), b = static_cast<int>(rng() % NKOMP);
      for (int i = 0; i < NKOMP; ++i) x[i] = i == a ? unit(rng) : (i == b ? unit(rng) : 0.0);
    } else if (kind == 8) {
      // An empty liquid, and liquids no search can bracket: a fraction without a number
      // or an infinite one.
      const int how = static_cast<int>(rng() % 6);
      if (how == 0) {
        for (int i = 0; i < NKOMP; ++i) x[i] = 0.0;
      } else if (how == 1) {
        x[rng() % NKOMP] = std::nan("");
      } else if (how == 2) {
        x[rng() % NKOMP] = HUGE_VAL;
      }
    }
  }
  return X;
}

struct Routine {
  const char* name;
  StageSearches search;
  bool runs_here;
};

std::vector<Routine> routines() {
  std::vector<Routine> r{{"slots", search_stages_slots, true}};
#if defined(BATCHRECT_HAVE_AVX2_PATH)
  r.push_back({"lanes4", search_stages_lanes4, host_has_avx2()});
#endif
#if defined(BATCHRECT_HAVE_AVX512_PATH)
  r.push_back({"lanes8", search_stages_lanes8, host_has_avx512()});
#endif
  return r;
}

// Runs stages first .. end-1 of the column X through `search` and counts what differs
// from each stage's scalar search, bit for bit; stages outside the run must be untouched.
long mismatches(StageSearches search, const std::vector<double>& X, const std::vector<StageResult>& ref,
                int first, int end) {
  Column col;
  col.MTAR = static_cast<int>(ref.size());
  for (double& v : col.TBOIL) v = -1.0;
  for (double& v : col.YVAP) v = -1.0;
  StageTally tally;
  search(X.data(), col, first, end, tally);
  long bad = 0;
  std::uint64_t evaluations = 0;
  for (int j = 0; j < col.MTAR; ++j) {
    const bool inside = j >= first && j < end;
    bad += bits_of(col.TBOIL[j]) != bits_of(inside ? ref[j].TBOIL : -1.0);
    for (int i = 0; i < NKOMP; ++i) bad += bits_of(col.YVAP[j * NKOMP + i]) != bits_of(inside ? ref[j].y[i] : -1.0);
    if (inside) evaluations += static_cast<std::uint64_t>(ref[j].evaluations);
  }
  if (end > first) bad += bits_of(tally.last_sump) != bits_of(ref[end - 1].sump);
  bad += tally.evaluations != evaluations;
  return bad;
}

class StageLanes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { exact_ = new std::vector<std::vector<double>>(liquids_with_exact_zeros()); }
  static void TearDownTestSuite() { delete exact_; }
  static std::vector<std::vector<double>>* exact_;
};
std::vector<std::vector<double>>* StageLanes::exact_ = nullptr;

// The liquids do reach every way a search ends: an exact zero at TMIN, at TMAX and at
// steps between them, no sign change above and below the bracket, and the tests of the
// steps.
TEST_F(StageLanes, TheLiquidsEndTheirSearchesInEveryWay) {
  int at_tmin = 0, at_tmax = 0, inside = 0;
  for (const std::vector<double>& x : *exact_) {
    const StageResult r = scalar_search(x.data());
    ASSERT_EQ(r.sump, 1.0);
    at_tmin += r.evaluations == 1;
    at_tmax += r.evaluations == 2;
    inside += r.evaluations >= 3;
  }
  EXPECT_GT(at_tmin, 0);
  EXPECT_GT(at_tmax, 0);
  EXPECT_GT(inside, 0);

  std::mt19937_64 rng(7);
  const std::vector<double> X = random_column(rng, 100, *exact_);
  int markers = 0, at_top = 0, steps = 0;
  for (int j = 0; j < 100; ++j) {
    const StageResult r = scalar_search(&X[static_cast<std::size_t>(j) * NKOMP]);
    markers += r.TBOIL == 0.0;
    at_top += r.TBOIL == 450.0 && r.evaluations == 2;
    steps += r.evaluations > 3;
  }
  EXPECT_GT(markers, 0);
  EXPECT_GT(at_top, 0);
  EXPECT_GT(steps, 50);
}

// Each routine on its own, not only the one this processor is given: whole columns of
// 1 to 100 stages, then runs of a tall column that start at every place of a block of
// eight and end at every place of the block they end in.
TEST_F(StageLanes, EveryRoutineGivesEveryStageWhatItsOwnSearchGives) {
  for (const Routine& routine : routines()) {
    if (!routine.runs_here) {
      std::printf("this processor cannot run %s: not checked\n", routine.name);
      continue;
    }
    std::mt19937_64 rng(2024);
    long bad = 0;
    for (int stages = 1; stages <= MAXTAR; ++stages) {
      const std::vector<double> X = random_column(rng, stages, *exact_);
      std::vector<StageResult> ref;
      for (int j = 0; j < stages; ++j) ref.push_back(scalar_search(&X[static_cast<std::size_t>(j) * NKOMP]));
      bad += mismatches(routine.search, X, ref, 0, stages);
    }
    EXPECT_EQ(bad, 0) << routine.name << ", whole columns";

    const std::vector<double> X = random_column(rng, MAXTAR, *exact_);
    std::vector<StageResult> ref;
    for (int j = 0; j < MAXTAR; ++j) ref.push_back(scalar_search(&X[static_cast<std::size_t>(j) * NKOMP]));
    bad = 0;
    for (int first = 0; first < 16; ++first) {
      for (int end = first + 1; end <= first + 20; ++end) bad += mismatches(routine.search, X, ref, first, end);
      bad += mismatches(routine.search, X, ref, first, MAXTAR);
      bad += mismatches(routine.search, X, ref, MAXTAR - 1 - first, MAXTAR);
    }
    EXPECT_EQ(bad, 0) << routine.name << ", runs inside a column";
  }
}

// A run takes the eight lanes where the processor has AVX-512, else the slots.
TEST(StageLanesChoice, EightLanesWhereTheProcessorHasThemElseTheSlots) {
  StageSearches chosen = search_stages_slots;
#if defined(BATCHRECT_HAVE_AVX512_PATH)
  if (host_has_avx512()) chosen = search_stages_lanes8;
#endif
  EXPECT_EQ(host_stage_searches(), chosen);
}

}  // namespace
}  // namespace batchrect
