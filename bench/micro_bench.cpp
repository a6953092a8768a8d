// Micro-benchmarks of the hot path of a run: the power of ten, the bubble-point
// residual of one stage, the boiling points of every stage, the column equations,
// one Merson step of the integrator over them, and whole calls of the integrator.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "exponents.h"
#include "model/components.h"
#include "model/conversions.h"
#include "model/durekt02.h"
#include "model/equilibrium.h"
#include "model/fast/pow10s.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/pow10s_avx512.h"
#include "model/fast/stage_searches.h"
#include "model/fast/stage_team.h"
#include "model/fast/vapour_pressure.h"
#include "solvers/d02paf.h"
#include "solvers/d02yaf.h"

namespace batchrect::bench {
namespace {

// A column of MTAR stages, every stage holding the example charge (percent by mass),
// with the example task's flows.
struct ColumnFixture {
  explicit ColumnFixture(int MTAR) : Y(MAXY, 0.0), F(MAXY, 0.0) {
    col.QP = 50.0;
    col.FL = 45.0;
    col.LKUB = 4952.0;
    col.LD = 0.00001;
    col.LZ = 12.0;
    col.MTAR = MTAR;
    const double charge[NKOMP] = {2.0, 3.0, 40.0, 2.0, 3.0, 2.0, 2.0, 42.0, 2.0, 2.0};
    std::vector<double> conc(MAXY, 0.0);
    for (int j = 0; j < MTAR; ++j)
      for (int i = 0; i < NKOMP; ++i) conc[j * NKOMP + i] = charge[i];
    CONCAZP(Y.data(), conc.data(), AZPC, NKOMP, MTAR, KBASE);
  }
  int N() const { return col.MTAR * NKOMP; }

  Column col;
  std::vector<double> Y;
  std::vector<double> F;
};

void BM_pow10(benchmark::State& state) {
  const std::vector<float> e = model_exponents(1000);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::pow(10.0, static_cast<double>(e[k])));
    if (++k == e.size()) k = 0;
  }
}
BENCHMARK(BM_pow10);

// Ten independent powers, as one residual evaluation computes them.
void BM_pow10_ten(benchmark::State& state) {
  const std::vector<float> e = model_exponents(1000);
  std::size_t k = 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < NKOMP; ++i) sum += std::pow(10.0, static_cast<double>(e[k + i]));
    benchmark::DoNotOptimize(sum);
    k += NKOMP;
    if (k == e.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations() * NKOMP);
}
BENCHMARK(BM_pow10_ten);

void BM_POW10S(benchmark::State& state) {
  const std::vector<float> e = model_exponents(1000);
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(POW10S(e[k]));
    if (++k == e.size()) k = 0;
  }
}
BENCHMARK(BM_POW10S);

// Ten powers in pairs, the library taking the few the table path leaves open, as the
// residual computes them.
void BM_POW10S_ten(benchmark::State& state) {
  const std::vector<float> e = model_exponents(1000);
  std::size_t k = 0;
  for (auto _ : state) {
    double P[NKOMP];
    unsigned open = 0;
    for (int i = 0; i < NKOMP; i += 2) open |= POW10S_FAST2(e[k + i], e[k + i + 1], P + i) << i;
    for (int i = 0; i < NKOMP; ++i) {
      if ((open >> i) & 1u) P[i] = POW10S_LIBM(e[k + i]);
    }
    benchmark::DoNotOptimize(P);
    k += NKOMP;
    if (k == e.size()) k = 0;
  }
  state.SetItemsProcessed(state.iterations() * NKOMP);
}
BENCHMARK(BM_POW10S_ten);

// The ten vapour pressures of a residual at temperatures across the search bracket,
// by each routine the program can choose.
void BM_vapour_pressures(benchmark::State& state, VapourPressures pressures) {
  double T = 300.0;
  double P[NKOMP];
  for (auto _ : state) {
    pressures(&T, 1, P);
    benchmark::DoNotOptimize(P);
    T += 0.0137;
    if (T > 450.0) T = 300.0;
  }
}
BENCHMARK_CAPTURE(BM_vapour_pressures, pairs, vapour_pressures_pairs);
BENCHMARK_CAPTURE(BM_vapour_pressures, host, host_vapour_pressures());

void BM_RAV_1(benchmark::State& state) {
  ColumnFixture fx(6);
  const int J = 3;
  double T = 300.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RAV_1(T, fx.Y.data(), J, fx.col));
    T += 0.0137;
    if (T > 450.0) T = 300.0;
  }
}
BENCHMARK(BM_RAV_1);

void BM_RAVID02(benchmark::State& state) {
  ColumnFixture fx(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    RAVID02(fx.Y.data(), fx.col);
    benchmark::DoNotOptimize(fx.col.TBOIL);
  }
  state.counters["residuals/stage"] =
      benchmark::Counter(static_cast<double>(fx.col.NRES) / (state.iterations() * fx.col.MTAR));
}
BENCHMARK(BM_RAVID02)->Arg(6)->Arg(100);

// The boiling points of every stage by each routine of the stage searches this processor
// runs (skipped where it cannot run one).
void BM_search_stages(benchmark::State& state, StageSearches search, bool runs_here) {
  if (!runs_here) {
    state.SkipWithError("this processor cannot run it");
    return;
  }
  ColumnFixture fx(static_cast<int>(state.range(0)));
  StageTally tally;
  for (auto _ : state) {
    search(fx.Y.data(), fx.col, 0, fx.col.MTAR, tally);
    benchmark::DoNotOptimize(fx.col.TBOIL);
  }
}
BENCHMARK_CAPTURE(BM_search_stages, slots, search_stages_slots, true)->Arg(6)->Arg(100);
BENCHMARK_CAPTURE(BM_search_stages, lanes4, search_stages_lanes4, host_has_avx2())->Arg(6)->Arg(100);
BENCHMARK_CAPTURE(BM_search_stages, lanes8, search_stages_lanes8, host_has_avx512())->Arg(6)->Arg(100);


// The same searches shared out over a team of threads (stages, threads), the team as a
// run would start it with no lower bound on the stages per thread.
void BM_RAVID02_team(benchmark::State& state) {
  ColumnFixture fx(static_cast<int>(state.range(0)));
  StageTeam team(static_cast<int>(state.range(1)));
  fx.col.team = &team;
  for (auto _ : state) {
    RAVID02(fx.Y.data(), fx.col);
    benchmark::DoNotOptimize(fx.col.TBOIL);
  }
  fx.col.team = nullptr;
}
BENCHMARK(BM_RAVID02_team)
    ->ArgsProduct({{6, 8, 12, 16, 24, 32, 48, 100}, {1, 2, 3, 4}})
    ->UseRealTime();

void BM_DUREKT02(benchmark::State& state) {
  ColumnFixture fx(static_cast<int>(state.range(0)));
  const double T = 10.0;
  for (auto _ : state) {
    DUREKT02(T, fx.Y.data(), fx.F.data(), fx.col);
    benchmark::DoNotOptimize(fx.F.data());
  }
}
BENCHMARK(BM_DUREKT02)->Arg(6)->Arg(100);

// Merson steps of 0.1 min over the column equations of fx (four evaluations of them each),
// every step from the fixture's state.
void time_merson_steps(benchmark::State& state, ColumnFixture& fx) {
  ColumnRhs rhs(fx.col);
  const int N = fx.N();
  std::vector<double> W(static_cast<std::size_t>(N) * 7, 0.0);
  std::vector<double> Y(fx.Y);
  const double X = 0.0;
  const double H = 0.1;
  rhs(X, fx.Y.data(), W.data());
  for (auto _ : state) {
    std::copy(fx.Y.begin(), fx.Y.begin() + N, Y.begin());
    D02YAF(X, H, N, Y.data(), rhs, W.data(), N, 7);
    benchmark::DoNotOptimize(Y.data());
  }
}

// One Merson step over the column equations.
void BM_D02YAF(benchmark::State& state) {
  ColumnFixture fx(static_cast<int>(state.range(0)));
  time_merson_steps(state, fx);
}
BENCHMARK(BM_D02YAF)->Arg(6)->Arg(100);

// The same step for S stages with the column's searches shared over a team of N threads
// (no lower bound on the stages per thread): the whole of a step's work, the integrator's
// and the hand-overs included.
void BM_D02YAF_team(benchmark::State& state) {
  ColumnFixture fx(static_cast<int>(state.range(0)));
  StageTeam team(static_cast<int>(state.range(1)));
  fx.col.team = &team;
  time_merson_steps(state, fx);
  fx.col.team = nullptr;
}
BENCHMARK(BM_D02YAF_team)
    ->ArgsProduct({{12, 16, 24, 32, 48, 64, 100}, {1, 2, 3, 4}})
    ->UseRealTime();

// A whole call of the integrator: a fresh start over one output interval of the example
// task (10 min), as the first interval of a run makes it.
void BM_D02PAF_column(benchmark::State& state) {
  ColumnFixture fx(6);
  ColumnRhs rhs(fx.col);
  const int N = fx.N();
  std::vector<double> W(static_cast<std::size_t>(N) * 7), Y(N);
  for (auto _ : state) {
    double X = 0.0, CTRL[6] = {}, REQ[5] = {}, STEPC[3] = {}, STATS[14] = {};
    D02PAFState st;
    std::copy(fx.Y.begin(), fx.Y.begin() + N, Y.begin());
    D02PAF(X, 10.0, N, Y.data(), CTRL, 1.0e-5, rhs, REQ, STEPC, STATS, W.data(), N, 7, st);
    benchmark::DoNotOptimize(Y.data());
  }
}
BENCHMARK(BM_D02PAF_column);

// The integrator's own work with an almost free right-hand side: y' = -k y for 60
// components of different rates, a fresh start from 0 to 10 and four continued calls.
struct Decay : Rhs {
  void operator()(const double&, const double* y, double* f) override {
    for (int i = 0; i < 60; ++i) f[i] = -(1.0 + 0.05 * i) * y[i];
  }
};

void BM_D02PAF_loop(benchmark::State& state) {
  Decay rhs;
  const int N = 60;
  std::vector<double> W(static_cast<std::size_t>(N) * 7), Y(N);
  for (auto _ : state) {
    double X = 0.0, CTRL[6] = {}, REQ[5] = {}, STEPC[3] = {}, STATS[14] = {};
    D02PAFState st;
    std::fill(Y.begin(), Y.end(), 1.0);
    for (int k = 1; k <= 5; ++k) {
      const double XFIN = 2.0 * k;
      D02PAF(X, XFIN, N, Y.data(), CTRL, 1.0e-5, rhs, REQ, STEPC, STATS, W.data(), N, 7, st);
    }
    benchmark::DoNotOptimize(Y.data());
  }
}
BENCHMARK(BM_D02PAF_loop);

}  // namespace
}  // namespace batchrect::bench
