/*
 * Compares the files named by a calculation with the open table and profile and stops the run at
 * the first match. The search is kept apart from the stop: files_on_the_table returns the whole
 * list, which a caller can report in full, while refuse_files_on uses only its front.
 */
#include "guard/table_refusal.h"

#include "guard/output_refusal.h"
#include "task/run_errors.h"
#include "textio/file_identity.h"

namespace batchrect {

using textio::Value;

std::vector<TableCollision> files_on_the_table(const Run& run, std::string_view table) {
  const Calculation& c = run.calc;
  struct File {
    const char* role;
    const textio::Name20& name;
    bool used;
  };
  // The order decides which role the error names when several match. The chart's name counts only
  // when the chart is due.
  const File files[] = {
      {"OUTPUT CONC_FILE", c.CONC_OUT, true},
      {"REP_FILE", c.REP_FILE, true},
      {"BMP_FILE", c.BMP_FILE, chart_is_due(run)},
      {"INPUT CONC_FILE", c.CONC_IN, true},
  };
  std::vector<TableCollision> out;
  for (const File& f : files) {
    if (f.used && same_file(textio::trimmed(f.name), table)) out.push_back({f.role, f.name});
  }
  return out;
}

namespace {

void refuse_files_on(Run& run, bool is_open, const std::string& table, const char* what) {
  // Without an open table there is no file to collide with.
  if (!is_open) return;
  const std::vector<TableCollision> on_table = files_on_the_table(run, table);
  if (on_table.empty()) return;
  const TableCollision& f = on_table.front();
  stop_with(run, RunError::OneFileTwoUses,
            {Value::T(what), Value::T(" AND AS "), Value::T(f.role), Value::T(" "),
             Value::T(std::string_view(f.name.data(), f.name.size()))});
}

}  // namespace

void refuse_files_on_the_table(Run& run) {
  refuse_files_on(run, run.csv.is_open(), run.csv.name(), "CSV TABLE");
  refuse_files_on(run, run.profile.is_open(), run.profile.name(), "PROFILE TABLE");
}

}  // namespace batchrect
