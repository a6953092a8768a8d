// Eight stages' boiling-point searches in the lanes of AVX-512 registers.
#include <cstdint>
#include <cstring>

#include "model/column.h"
#include "model/components.h"
#include "model/fast/pow10s.h"
#include "model/fast/pow10s_avx512.h"
#include "model/fast/stage_bracket.h"
#include "model/fast/stage_searches.h"
#include "solvers/machine_constants.h"

#if defined(BATCHRECT_HAVE_AVX512_PATH)

// Everything below (GCC: the target pragma; clang: the target attribute on every function)
// is compiled for AVX-512 and has internal linkage, so no copy of it can
// stand in for code the rest of the program runs on any x86-64. The headers it uses are
// all included above, outside the region.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512dq")
#endif
#include "model/fast/stage_lanes.h"

namespace batchrect {

namespace {

struct Lanes8 {
  static constexpr int W = 8;
  typedef double D __attribute__((vector_size(64)));
  typedef float F __attribute__((vector_size(32)));
  // One conversion of all eight lanes (the compiler's own conversion of this width
  // takes the halves apart).
  static D widen(F f) { return reinterpret_cast<D>(_mm512_maskz_cvtps_pd(0xff, reinterpret_cast<__m256>(f))); }
  template <class M>
  static unsigned bits(M m) {
    return _mm512_movepi64_mask(reinterpret_cast<__m512i>(m));
  }
  static unsigned pow10(D e, double* p) {
    __m512d v;
    const unsigned open = POW10S_FAST8(reinterpret_cast<__m512d>(e), v);
    _mm512_storeu_pd(p, v);
    return open;
  }
};

}  // namespace

void search_stages_lanes8(const double* X, Column& col, int first, int end, StageTally& tally) {
  stage_lanes::Lanes<Lanes8>::search(X, col, first, end, tally);
}

}  // namespace batchrect

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace batchrect {
void search_stages_lanes8(const double* X, Column& col, int first, int end, StageTally& tally) {
  search_stages_slots(X, col, first, end, tally);
}
}  // namespace batchrect

#endif
