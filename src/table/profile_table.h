#pragma once
// The column's profile over time (--profile FILE): a long table with one row per stage of
// the cube and the trays at every interval record and every final state, holding the
// stage's boiling temperature and the mass percentages of its liquid and of the vapour in
// equilibrium with it. Written by the rules of the run's table (TableFile, TableClock).
#include <string>
#include <string_view>

#include "model/column.h"
#include "table/csv_table.h"
#include "table/table_clock.h"
#include "table/table_file.h"

namespace batchrect {

// The file's unit in record-facility messages ("open failure, unit 11, file p.csv").
inline constexpr int kProfileUnit = 11;

class ProfileTable {
 public:
  ProfileTable() : file_(kProfileUnit) {}

  // As the run's table: a new file, an empty one or an earlier profile, else IoError(OpenFailure).
  void open_replace(std::string_view name);
  bool is_open() const { return file_.is_open(); }
  const std::string& name() const { return file_.name(); }

  // The liquid percentages of the cube and the trays, stage after stage, kept until the
  // vapour's are known (an interval record converts the vapour into the same array).
  void hold_liquid(const double* liquid, int stages);
  // The rows of the stages held: time as the run's table has it, the boiling temperatures
  // (K, stage after stage) and the vapour percentages. IoError(WriteError).
  void write_rows(int calculation, CsvRowKind kind, float TPROC, double own_time, const double* TBOIL,
                  const double* vapour);

  void close() { file_.close(); }

 private:
  TableFile file_;
  TableClock clock_;
  int stages_ = 0;
  double liquid_[MAXY] = {};
};

// The header row's column names, without the line end.
std::string profile_header();

// Whether the profile may be written under this name: no such file yet, an empty file, or
// an earlier profile.
bool may_replace_as_profile(std::string_view name);

}  // namespace batchrect
