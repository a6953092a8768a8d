/*
 * Compares the file names of a calculation's block with the run's open table and stops the run at
 * the first match. It needs the table open and the block read.
 */
#include "run/table_refusal.h"

#include "run/file_identity.h"
#include "run/output_refusal.h"
#include "run/run_errors.h"

namespace batchrect {

using textio::Value;

void refuse_files_on_the_table(Run& run) {
  if (!run.csv.is_open()) return;
  const Calculation& c = run.calc;
  struct File {
    const char* role;
    const textio::Name20& name;
    bool used;
  };
  // The chart's name counts only when a chart is due, since otherwise that file is not written.
  const File files[] = {
      {"OUTPUT CONC_FILE", c.CONC_OUT, true},
      {"REP_FILE", c.REP_FILE, true},
      {"BMP_FILE", c.BMP_FILE, chart_is_due(run)},
      {"INPUT CONC_FILE", c.CONC_IN, true},
  };
  for (const File& f : files) {
    if (f.used && same_file(textio::trimmed(f.name), run.csv.name())) {
      stop_with(run, RunError::OneFileTwoUses,
                {Value::T("CSV TABLE"), Value::T(" AND AS "), Value::T(f.role), Value::T(" "),
                 Value::T(std::string_view(f.name.data(), f.name.size()))});
    }
  }
}

}  // namespace batchrect
