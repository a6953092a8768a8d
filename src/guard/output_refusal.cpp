/*
 * Compares the files of one calculation pair by pair and stops the run when an output would fall
 * on a file that must be kept. chart_is_due decides whether the chart file takes part at all.
 * destructive_collisions lists the matches in the fixed order of its table, and
 * refuse_destructive_outputs reports only the first, so the table's order decides which message
 * the user sees.
 */
#include "guard/output_refusal.h"

#include "task/run_errors.h"
#include "textio/file_identity.h"

namespace batchrect {

using textio::Value;

bool chart_is_due(const Run& run) {
  const Calculation& c = run.calc;
  const bool collected = c.DRAWON || c.REFLCHART;
  if (run.NEWCHART) return collected;
  // Without NEWCHART, points left from earlier calculations are enough to make the last one draw,
  // even if it collects none itself.
  return c.ICALC == run.NCALC && (collected || run.NPT > 0);
}

std::vector<Collision> destructive_collisions(const Run& run) {
  const Calculation& c = run.calc;
  struct File {
    const char* role;
    const textio::Name20* name;  // null: the task file
    bool used;
  };
  const bool chart = chart_is_due(run);
  const File task{"TASK FILE", nullptr, true};
  const File in{"INPUT CONC_FILE", &c.CONC_IN, true};
  const File out{"OUTPUT CONC_FILE", &c.CONC_OUT, true};
  const File report{"REP_FILE", &c.REP_FILE, true};
  const File bmp{"BMP_FILE", &c.BMP_FILE, chart};
  // Each pair: a file that would be lost, and the output that would replace or spoil it.
  const std::pair<File, File> pairs[] = {
      {task, out}, {task, report}, {task, bmp}, {report, bmp}, {out, report}, {out, bmp}, {in, report}, {in, bmp},
  };
  auto name_of = [&run](const File& f) {
    return f.name == nullptr ? std::string_view(run.task.name()) : textio::trimmed(*f.name);
  };
  std::vector<Collision> found;
  for (const auto& [kept, output] : pairs) {
    if (!kept.used || !output.used) continue;
    // same_file compares the files behind the names. The task file cannot be the second of a pair,
    // so output.name is not null here.
    if (same_file(name_of(kept), name_of(output))) found.push_back({kept.role, output.role, *output.name});
  }
  return found;
}

void refuse_destructive_outputs(Run& run) {
  const std::vector<Collision> found = destructive_collisions(run);
  if (found.empty()) return;
  const Collision& k = found.front();
  stop_with(run, RunError::OneFileTwoUses,
            {Value::T(k.first), Value::T(" AND AS "), Value::T(k.second), Value::T(" "),
             Value::T(std::string_view(k.name.data(), k.name.size()))});
}

}  // namespace batchrect
