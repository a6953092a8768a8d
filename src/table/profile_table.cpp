/*
 * Writes the column profile as a block of rows, one per stage, for each recorded state. The liquid
 * percentages are copied first and joined with the temperatures and vapour percentages when the
 * rows are written. The copy and its stage count persist between calls, so hold_liquid must run
 * before write_rows for every state, or the rows would repeat the previous liquid.
 */
#include "table/profile_table.h"

namespace batchrect {

std::string profile_header() {
  std::string header = "calculation,kind,time_min,stage,temperature_c";
  for (const char* part : {"liquid_mass_pct_", "vapour_mass_pct_"}) {
    for (int i = 1; i <= NKOMP; ++i) header += "," + std::string(part) + std::to_string(i);
  }
  return header;
}

bool may_replace_as_profile(std::string_view name) { return may_replace_table_file(name, {profile_header()}); }

void ProfileTable::open_replace(std::string_view name) {
  file_.open_replace(name, profile_header(), {profile_header()});
  clock_.reset();
}

void ProfileTable::hold_liquid(const double* liquid, int stages) {
  if (!file_.is_open()) return;
  stages_ = stages;
  // Component values lie together stage by stage; stages * NKOMP must not exceed MAXY, the size of
  // the copy.
  for (int k = 0; k < stages * NKOMP; ++k) liquid_[k] = liquid[k];
}

void ProfileTable::write_rows(int calculation, CsvRowKind kind, float TPROC, double own_time, const double* TBOIL,
                              const double* vapour) {
  if (!file_.is_open()) return;
  // Taken once, so all rows of one state carry the same time.
  const double time = clock_.time(TPROC, own_time);
  for (int j = 0; j < stages_; ++j) {
    file_.put_int(calculation);
    file_.put_text(kind == CsvRowKind::Interval ? "interval" : "final");
    file_.put_real(time);
    file_.put_int(j + 1);
    file_.put_real(TBOIL[j] - static_cast<double>(273.15f));
    for (int i = 0; i < NKOMP; ++i) file_.put_real(liquid_[j * NKOMP + i]);
    for (int i = 0; i < NKOMP; ++i) file_.put_real(vapour[j * NKOMP + i]);
    file_.end_row();
  }
  // Reported after the last stage, so the clock does not change within a block.
  if (kind == CsvRowKind::Final) clock_.ended(time);
}

}  // namespace batchrect
