/*
 * Writes the run's table, each row in two steps that share the file's row buffer. The first step
 * puts in everything known before the vapour, the second adds the vapour and sends the row to the
 * file. The row's kind and time are kept between them, so that a final row's time reaches the
 * clock once the row is written. Each begun row must therefore be ended before the next begins.
 */
#include "table/csv_table.h"

#include "model/column.h"

namespace batchrect {

namespace {

// Every part is repeated for components 1 to NKOMP, after the leading names. The order of the
// names must match the order in which begin_row and end_row put the cells.
std::string header_of(std::initializer_list<const char*> leading, std::initializer_list<const char*> parts) {
  std::string header;
  for (const char* name : leading) header += std::string(header.empty() ? "" : ",") + name;
  for (const char* part : parts) {
    for (int i = 1; i <= NKOMP; ++i) header += "," + std::string(part) + std::to_string(i);
  }
  return header;
}

}  // namespace

std::string csv_header() {
  return header_of({"calculation", "kind", "time_min", "cube_g", "receiver_g", "top_tray_temperature_c",
                    "cube_temperature_c"},
                   {"cube_mass_pct_", "receiver_mass_pct_", "distillate_mass_pct_"});
}

std::string csv_header_before() {
  return header_of({"calculation", "kind", "time_min", "cube_g", "receiver_g", "top_temperature_c"},
                   {"cube_", "receiver_", "vapour_"});
}

bool may_replace_as_table(std::string_view name) {
  return may_replace_table_file(name, {csv_header(), csv_header_before()});
}

void CsvTable::open_replace(std::string_view name) {
  // The current header is also in the list of replaceable ones; without it a second run could not
  // overwrite the table of the first.
  file_.open_replace(name, csv_header(), {csv_header(), csv_header_before()});
  clock_.reset();
}

void CsvTable::begin_row(int calculation, CsvRowKind kind, float TPROC, double own_time, double cube,
                         double receiver, double top_temperature, double cube_temperature,
                         const double* cube_percent, const double* receiver_percent) {
  if (!file_.is_open()) return;
  kind_ = kind;
  time_ = clock_.time(TPROC, own_time);
  file_.put_int(calculation);
  file_.put_text(kind == CsvRowKind::Interval ? "interval" : "final");
  for (double x : {time_, cube, receiver, top_temperature, cube_temperature}) file_.put_real(x);
  for (int i = 0; i < NKOMP; ++i) file_.put_real(cube_percent[i]);
  for (int i = 0; i < NKOMP; ++i) file_.put_real(receiver_percent[i]);
}

void CsvTable::end_row(const double* vapour_percent) {
  if (!file_.is_open()) return;
  for (int i = 0; i < NKOMP; ++i) file_.put_real(vapour_percent[i]);
  file_.end_row();
  // Only a final state can be continued from, so interval times are not passed on. A failed write
  // throws before this, leaving the clock as it was.
  if (kind_ == CsvRowKind::Final) clock_.ended(time_);
}

}  // namespace batchrect
