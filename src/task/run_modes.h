/*
 * Tests a run-mode code against fixed lists or thresholds, each independently of the others, so
 * one code can ask for several outputs: 103 satisfies the vapour block and both chart thresholds.
 */
#pragma once
// The sets of run-mode codes and the outputs each asks for.
#include <initializer_list>

namespace batchrect {

inline bool mode_in(int MODE, std::initializer_list<int> set) {
  for (int m : set) {
    if (m == MODE) return true;
  }
  return false;
}

inline bool echoes_file_names(int MODE) { return mode_in(MODE, {1, 11, 101}); }
inline bool writes_vapour_block(int MODE) { return mode_in(MODE, {3, 13, 103}); }
inline bool writes_balance(int MODE) { return mode_in(MODE, {4, 5, 6, 14, 15, 16, 104, 105, 106}); }
inline bool grey_temperature(int MODE) {
  return mode_in(MODE, {5, 6, 7, 8, 15, 16, 17, 18, 105, 106, 107, 108});
}
inline bool lists_chart_data(int MODE) { return mode_in(MODE, {9, 19, 109}); }
// A threshold, not a list: 10 and 12 pass too, though no list above names them.
inline bool charts_top_vapour(int MODE) { return MODE >= 10; }
inline bool charts_at_total_reflux(int MODE) { return MODE >= 100; }

}  // namespace batchrect
