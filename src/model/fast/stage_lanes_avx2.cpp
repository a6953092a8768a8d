// Four stages' boiling-point searches in the lanes of AVX2 registers. Measured slower
// than the slots on the example's six stages and no faster on a hundred, so a run does
// not choose it (host_stage_searches); kept, with its test and benchmark, for processors
// on which that comes out otherwise.
#include <cstdint>
#include <cstring>

#include "model/column.h"
#include "model/components.h"
#include "model/fast/pow10s.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/stage_bracket.h"
#include "model/fast/stage_searches.h"
#include "solvers/machine_constants.h"

#if defined(BATCHRECT_HAVE_AVX2_PATH)

// Everything below (GCC: the target pragma; clang: the target attribute on every function)
// is compiled for AVX2 and has internal linkage, so no copy of it can
// stand in for code the rest of the program runs on any x86-64. The headers it uses are
// all included above, outside the region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#include "model/fast/stage_lanes.h"

namespace batchrect {

namespace {

struct Lanes4 {
  static constexpr int W = 4;
  typedef double D __attribute__((vector_size(32)));
  typedef float F __attribute__((vector_size(16)));
  static D widen(F f) { return __builtin_convertvector(f, D); }
  template <class M>
  static unsigned bits(M m) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
  }
  static unsigned pow10(D e, double* p) { return POW10S_FAST4(reinterpret_cast<__m256d>(e), p); }
};

}  // namespace

void search_stages_lanes4(const double* X, Column& col, int first, int end, StageTally& tally) {
  stage_lanes::Lanes<Lanes4>::search(X, col, first, end, tally);
}

}  // namespace batchrect

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace batchrect {
void search_stages_lanes4(const double* X, Column& col, int first, int end, StageTally& tally) {
  search_stages_slots(X, col, first, end, tally);
}
}  // namespace batchrect

#endif
