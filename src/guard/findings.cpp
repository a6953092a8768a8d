/*
 * Looks for things in a task that are allowed but doubtful and returns them as lists of Finding,
 * empty when there is nothing to tell. located turns a finding into text, and warn_all prints a
 * list on the run's warning stream. The checks are not all free of side effects: cut_block_names
 * adds each block's outputs to run.output_names and compares later blocks with them, and
 * values_after_last_block reads on in the task file, so it belongs after the last block.
 */
#include "guard/findings.h"

#include <cmath>
#include <cstdio>

#include "textio/file_identity.h"
#include "textio/file_name.h"
#include "textio/io_error.h"
#include "textio/leading_reals.h"

namespace batchrect {

std::string number_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string located(const Finding& f) {
  std::string s;
  if (!f.file.empty()) {
    s = f.file;
    if (f.line > 0) s += ":" + std::to_string(f.line);
    s += ": ";
  }
  return s + f.message;
}

void warn_all(Run& run, const std::vector<Finding>& findings) {
  // A null stream turns warnings off, and an empty list leaves the console unflushed.
  if (run.warnings == nullptr || findings.empty()) return;
  try {
    run.console.flush();
  } catch (const textio::IoError&) {
    // A console that cannot be written is found at its next write through; the warning goes out.
  }
  for (const Finding& f : findings) std::fprintf(run.warnings, "warning: %s\n", located(f).c_str());
}

std::vector<Finding> cut_task_name(std::string_view argument) {
  std::vector<Finding> out;
  const std::string_view whole = textio::without_trailing_blanks(argument);
  // Trailing blanks are dropped before measuring, so a name of 20 characters padded with blanks is
  // not reported.
  if (whole.size() > 20) {
    out.push_back({"", 0,
                   "the task file name " + quoted(whole) + " is cut to its first 20 characters: " +
                       quoted(textio::without_trailing_blanks(whole.substr(0, 20)))});
  }
  return out;
}

std::vector<Finding> cut_block_names(Run& run) {
  std::vector<Finding> out;
  const Calculation& c = run.calc;
  const std::string& task = run.task.name();
  for (const textio::CutText& cut : run.task.cut_texts()) {
    const std::string_view used = textio::without_trailing_blanks(std::string_view(cut.whole).substr(0, 20));
    out.push_back({task, cut.line,
                   std::string(cut.variable != nullptr ? cut.variable : "a name") + " " + quoted(cut.whole) +
                       " is cut to its first 20 characters: " + quoted(used)});
  }
  // The outputs of this block, as written and as used.
  const std::pair<const char*, const textio::Name20*> outputs[] = {
      {"output CONC_FILE", &c.CONC_OUT}, {"REP_FILE", &c.REP_FILE}, {"BMP_FILE", &c.BMP_FILE}};
  // whole starts equal to used and is replaced only when the task reader recorded a cut for this
  // variable, so a difference between them marks a cut name. The labels above must match the
  // recorded variable names exactly.
  for (const auto& [variable, name] : outputs) {
    OutputName n;
    n.used = std::string(textio::trimmed(*name));
    n.whole = n.used;
    n.line = run.task.statement_line();
    for (const textio::CutText& cut : run.task.cut_texts()) {
      if (cut.variable != nullptr && std::string_view(cut.variable) == variable) n.whole = cut.whole;
    }
    for (const OutputName& earlier : run.output_names) {
      // Only a name that was cut can meet another one by the cut.
      if (earlier.whole == earlier.used && n.whole == n.used) continue;
      // The same whole name given twice is one file by the user's own choice, not by the cut.
      if (earlier.whole == n.whole || earlier.used.empty() || n.used.empty()) continue;
      // For example, "batch_results_north_1" and "batch_results_north_2" have 21 characters and
      // both become "batch_results_north_": one file as used, two as written.
      if (same_file(earlier.used, n.used) && !same_file(earlier.whole, n.whole)) {
        out.push_back({task, n.line,
                       quoted(earlier.whole) + " (line " + std::to_string(earlier.line) + ") and " + quoted(n.whole) +
                           " are one file only because both are cut to " + quoted(n.used)});
        break;
      }
    }
    // Added after the search, so a name never meets itself, yet the next output of the same block
    // is compared with it. Names without a finding are kept too.
    run.output_names.push_back(std::move(n));
  }
  return out;
}

// A file that cannot be opened or has no record gives the default shape, which the caller takes as
// nothing to compare. A read error later on clears the stage count but keeps a hold-up already
// found.
StateShape shape_of_state_file(std::string_view file) {
  StateShape shape;
  textio::InChannel in(7);
  if (!in.try_open_existing(file)) return shape;
  try {
    std::string record;
    if (!in.read_record(record)) return shape;
    double first[4] = {};
    if (textio::leading_reals(record, first, 4) == 4) {
      shape.has_hold_up = true;
      shape.hold_up = first[3];
    }
    int stages = 0;
    while (in.read_record(record)) {
      const std::size_t n = textio::leading_reals(record, nullptr, NKOMP);
      // Twelve full records followed by an empty one give 12 stages; followed by a record of three
      // numbers they give 0, meaning unknown.
      if (n == static_cast<std::size_t>(NKOMP)) {
        ++stages;
        continue;
      }
      // The block of stages ends at an empty record or a text; a record of a few numbers
      // means the stages are not one per record, and their count cannot be told.
      if (n > 0) stages = 0;
      break;
    }
    shape.stages = stages;
  } catch (const textio::IoError&) {
    shape.stages = 0;
  }
  return shape;
}

std::vector<Finding> state_of_another_column(const Run& run, std::string_view file) {
  std::vector<Finding> out;
  const StateShape shape = shape_of_state_file(file);
  const std::string name(file);
  if (shape.stages > 0 && shape.stages != run.MTAR) {
    out.push_back({name, 0,
                   "the saved state holds " + std::to_string(shape.stages) + " stages, the task's column " +
                       std::to_string(run.MTAR) + " (NTAR " + std::to_string(run.NTAR) +
                       " and the receiver): only the first " + std::to_string(run.MTAR) + " are read"});
  }
  // The saved hold-up is printed in single precision with four decimals.
  const double tolerance = std::fmax(0.6e-4, std::fabs(run.LZ) * 1.0e-6);
  // The absolute part, 0.00006, lies just above the half unit lost by rounding to four decimals.
  // The relative part takes over above 60 g: at 500 g a difference up to 0.0005 g passes.
  if (shape.has_hold_up && std::fabs(shape.hold_up - run.LZ) > tolerance) {
    out.push_back({name, 1,
                   "the saved state was made with a hold-up of " + number_text(shape.hold_up) +
                       " g per tray, the task's is " + number_text(run.LZ) + " g"});
  }
  return out;
}

// Gives one finding per stage, naming all its negative components. CONC holds the stages one after
// another, so with ten components the third value of stage 2 is at index 12 and is shown as
// CONC(3). lines needs at least stages entries.
std::vector<Finding> negative_percentages(const Run& run, std::string_view file, const std::size_t* lines,
                                          int stages) {
  std::vector<Finding> out;
  for (int j = 0; j < stages; ++j) {
    std::string list;
    for (int i = 0; i < NKOMP; ++i) {
      const double v = run.calc.CONC[j * NKOMP + i];
      if (v < 0.0) list += (list.empty() ? "" : ", ") + std::string("CONC(") + std::to_string(i + 1) + ") = " + number_text(v);
    }
    if (!list.empty()) {
      out.push_back({std::string(file), lines[j],
                     "stage " + std::to_string(j + 1) + " has a negative mass percentage: " + list});
    }
  }
  return out;
}

std::vector<Finding> values_after_last_block(Run& run) {
  std::vector<Finding> out;
  std::string record;
  try {
    // Counting goes on from the records already read, so the finding carries the line's number in
    // the whole file.
    std::size_t line = run.task.records_read();
    // The lines right after the block tell; the rest of a long file is not searched.
    constexpr int kLinesLooked = 1000;
    for (int k = 0; k < kLinesLooked && run.task.read_record(record); ++k) {
      ++line;
      // Lines that do not begin with a number are passed over, and the first that does ends the
      // search.
      if (textio::leading_reals(record, nullptr, 1) == 1) {
        out.push_back({run.task.name(), line,
                       "values after the last calculation's block: the header's count of calculations (NCALC " +
                           std::to_string(run.NCALC) + ") may be too small"});
        break;
      }
    }
  } catch (const textio::IoError&) {
  }
  return out;
}

}  // namespace batchrect
