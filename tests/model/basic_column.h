#pragma once
// The basic case's column: a 5000 g charge of 2,3,40,2,3,2,2,42,2,2 % on six
// stages (cube, four trays of 12 g, receiver), vapour 50 g/min, reflux 45 g/min.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "model/column.h"

namespace batchrect::testing {

inline constexpr double kBasicPercent[NKOMP] = {2.0, 3.0, 40.0, 2.0, 3.0, 2.0, 2.0, 42.0, 2.0, 2.0};

// The basic case's first evaluation as its reference trace records it (computed independently
// of this program and kept with the case in tests/cases/basic/trace.txt): the charge's
// pseudo-component fractions, the boiling temperature of that liquid with the residual
// evaluations of its search, and the first right-hand side at t = 0.
struct BasicTrace {
  double Y0[NKOMP] = {};      // every stage alike
  double TBOIL0 = 0.0;        // K, every stage alike
  int TBOIL0_evaluations = 0;
  double TBOIL_top = 0.0;     // first right-hand side: the top tray's temperature, K
  double F1 = 0.0;            // dY(1)/dt, the cube's component 1
  double F_top3 = 0.0;        // dY/dt of the top tray's component 3
};

namespace trace_detail {

// The number after the label `key` in `line` (a hexadecimal double or an integer).
inline double after(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) throw std::runtime_error("trace: no " + key + " in: " + line);
  return std::strtod(line.c_str() + at + key.size(), nullptr);
}

inline BasicTrace read_basic_trace() {
  const std::string path = std::string(BATCHRECT_CASES) + "/basic/trace.txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  BasicTrace t;
  int y0 = 0, tboil = 0, rhs = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string label;
    words >> label;
    if (label == "Y0") {
      int k = 0;
      std::string hex;
      words >> k >> hex;
      const double v = std::strtod(hex.c_str(), nullptr);
      if (k <= NKOMP) {
        t.Y0[k - 1] = v;
      } else if (v != t.Y0[(k - 1) % NKOMP]) {
        throw std::runtime_error("trace: stages of the charge differ: " + line);
      }
      ++y0;
    } else if (label == "TBOIL0") {
      std::string stage, hex;
      int j = 0;
      words >> stage >> j >> hex;
      const double v = std::strtod(hex.c_str(), nullptr);
      if (j == 1) {
        t.TBOIL0 = v;
        t.TBOIL0_evaluations = static_cast<int>(after(line, "residual evaluations"));
      } else if (v != t.TBOIL0) {
        throw std::runtime_error("trace: stages boil apart: " + line);
      }
      ++tboil;
    } else if (label == "RHS" && rhs == 0) {
      t.TBOIL_top = after(line, "TBOIL(top)");
      t.F1 = after(line, "F(1)");
      t.F_top3 = after(line, "F(top,3)");
      ++rhs;
    }
  }
  if (y0 != 6 * NKOMP || tboil != 6 || rhs != 1) throw std::runtime_error("trace: incomplete " + path);
  return t;
}

}  // namespace trace_detail

inline const BasicTrace& basic_trace() {
  static const BasicTrace t = trace_detail::read_basic_trace();
  return t;
}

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
