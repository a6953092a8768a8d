#pragma once
// The basic case's column: a 5000 g charge of 2,3,40,2,3,2,2,42,2,2 % on six
// stages (cube, four trays of 12 g, receiver), vapour 50 g/min, reflux 45 g/min.
#include "model/column.h"

namespace batchrect::testing {

inline constexpr double kBasicPercent[NKOMP] = {2.0, 3.0, 40.0, 2.0, 3.0, 2.0, 2.0, 42.0, 2.0, 2.0};

// Pseudo-component fractions of the basic charge, every stage alike, as traced
// independently for this case.
inline constexpr double kBasicY0[NKOMP] = {
    0x1.47ae147ae147bp-6, 0x1.0bb660766669bp-5, 0x1.ac73af0ad511fp-2, 0x1.745d1745d1746p-6,
    0x1.56c2f3080aacdp-5, 0x1.8181818181818p-6, 0x1.27350b8812735p-5, 0x1.61604d648a6ecp-2,
    0x1.47ae147ae147bp-6, 0x1.4514509ff5ae7p-5};

// Boiling temperature of that liquid, K.
inline constexpr double kBasicTboil0 = 0x1.66b9c7be1ca54p+8;  // 358.7257040805755

inline void set_basic_column(Column& col) {
  col.QP = 50.0;
  col.FL = 45.0;
  col.LKUB = 4952.0;
  col.LD = static_cast<double>(1.0e-5f);
  col.LZ = 12.0;
  col.MTAR = 6;
}

// Copies one stage's values onto stages 1..nst of a per-stage array.
inline void fill_stages(double* a, const double* stage, int nst) {
  for (int j = 0; j < nst; ++j)
    for (int i = 0; i < NKOMP; ++i) a[j * NKOMP + i] = stage[i];
}

}  // namespace batchrect::testing
