/*
 * Goes through a task in the order of a run and collects what is wrong instead of stopping at the
 * first error. Checker drives the run's own readers over one Run: the command line's files, the
 * header, then the calculation blocks, in sequence because later blocks depend on the chart points
 * and output files of earlier ones. Report keeps the findings until the end and prints them as
 * text or JSON. A bad header or a reading error in the task ends the walk, while a reading error
 * in an input concentration file ends only that file's checks; what was collected is still
 * written.
 */
#include "guard/task_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "guard/findings.h"
#include "guard/output_refusal.h"
#include "guard/stream_refusal.h"
#include "guard/table_refusal.h"
#include "guard/task_checks.h"
#include "table/csv_table.h"
#include "table/profile_table.h"
#include "task/state_reading.h"
#include "task/task_reading.h"
#include "textio/file_identity.h"
#include "textio/io_error.h"

namespace batchrect {

namespace {

// Why an output of this name cannot be made or written, as the end of a message; empty
// when it can: a regular file that can be written, or a new one in a folder that exists.
std::string why_not_writable(const std::string& name) {
  // Tested first: an empty name would otherwise fail the stat below, get the folder "." and pass
  // as a new file in the current folder.
  if (name.empty()) return " is empty";
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return " is a folder";
    if (!S_ISREG(st.st_mode)) return " is not a regular file (a FIFO or a device): name a file";
    if (::access(name.c_str(), W_OK) != 0) return " cannot be written";
    return "";
  }
  // The folder part of the name: "rep.txt" gives ".", "/rep.txt" gives "/", and "out/rep.txt"
  // gives "out".
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return ": the folder " + quoted(folder) + " does not exist";
  }
  // Making a file in a folder takes both write and search permission on the folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return ": the folder " + quoted(folder) + " is not writable";
  return "";
}

// The variable of a located reading error: what its detail begins with, up to the kind
// ("QP (real): cannot read ..." gives QP, "CONC(2) of stage 1 (real): ..." CONC(2) of stage 1).
std::string variable_of(const textio::IoError& e) {
  // A detail without " (" names no variable and gives an empty string.
  const std::string& detail = e.where().detail;
  const std::size_t kind = detail.find(" (");
  return kind == std::string::npos ? std::string() : detail.substr(0, kind);
}

// The variable names of the task file's layout for the roles the refusals name.
std::string variable_of_role(std::string_view role) {
  // The two concentration files share one variable name, so the direction stays in front of it.
  // The task file is no variable of the layout and gives an empty name.
  if (role == "INPUT CONC_FILE") return "input CONC_FILE";
  if (role == "OUTPUT CONC_FILE") return "output CONC_FILE";
  if (role == "TASK FILE") return "";
  return std::string(role);
}

// Collects the problems and warnings of the check, and writes them once it is done: one
// line each (FILE:LINE: message), or with --format=json one JSON object for the check.
class Report {
 public:
  // 0 stands for findings outside the calculations; it is printed as null in JSON and switches off
  // the prefix test in add.
  void set_calculation(int n) { calculation_ = n; }
  // Only problems and reading errors are counted, so warnings leave the result of the check
  // unchanged.
  void problem(const Finding& f, const std::string& variable = "") {
    ++problems_;
    add(f, 0, variable, false, located(f));
  }
  void problems(const std::vector<Finding>& fs, const std::vector<std::string>& variables = {}) {
    // The variables pair with the findings by position; findings past the end of a shorter list
    // get an empty variable.
    for (std::size_t k = 0; k < fs.size(); ++k) problem(fs[k], k < variables.size() ? variables[k] : "");
  }
  void warning(const Finding& f, const std::string& variable = "") {
    // The word "warning: " goes only into the copy for the text form. JSON keeps the plain
    // message, since it has the severity as a field of its own.
    Finding w = f;
    w.message = "warning: " + f.message;
    add(f, 0, variable, true, located(w));
  }
  void warnings(const std::vector<Finding>& fs, const std::string& variable = "") {
    for (const Finding& f : fs) warning(f, variable);
  }
  // The one kind of finding that has a column. Text and JSON get the same reason, but JSON has
  // file, line and column as fields, so its message is built from the detail alone.
  void reading_error(const textio::IoError& e) {
    ++problems_;
    if (e.located()) {
      const std::string message = e.where().detail + " (" + e.what() + ")";
      add({e.file(), e.where().line, message}, e.where().column, variable_of(e), false,
          e.located_text() + " (" + e.what() + ")");
    } else {
      add({e.file(), 0, e.what()}, 0, "", false, e.what());
    }
  }
  int problem_count() const { return problems_; }

  void write(CheckFormat format) const {
    if (format == CheckFormat::Text) {
      for (const Entry& e : entries_) std::printf("%s\n", e.text.c_str());
      return;
    }
    // The object is written even when nothing was found, as {"problems": []}, so a program reading
    // it gets valid JSON in either case.
    std::printf("{\"problems\": [");
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      const Entry& e = entries_[k];
      std::printf("%s\n{\"file\": %s, \"line\": %s, \"column\": %s, \"calculation\": %s, "
                  "\"variable\": %s, \"error\": %s, \"severity\": \"%s\", \"message\": %s}",
                  k == 0 ? "" : ",", json_string(e.file).c_str(), json_count(e.line).c_str(),
                  json_count(e.column).c_str(), json_count(static_cast<std::size_t>(e.calculation)).c_str(),
                  json_string(e.variable).c_str(), json_count(static_cast<std::size_t>(e.error)).c_str(),
                  e.warning ? "warning" : "error", json_string(e.message).c_str());
    }
    std::printf("%s]}\n", entries_.empty() ? "" : "\n");
  }

 private:
  struct Entry {
    std::string text;  // the line of the text form
    std::string file;
    std::size_t line;
    std::size_t column;
    int calculation;
    std::string variable;
    int error;
    bool warning;
    std::string message;
  };

  // Gets the error number back out of the message. In calculation 2, "calculation 2: error 11: one
  // file ..." loses its prefix in the view m and gives 11; a message that does not go on with
  // "error " gives 0, printed as null. The prefix here must stay the same as that of calc_prefix,
  // or the numbers are lost. The stored message keeps its prefix.
  void add(const Finding& f, std::size_t column, const std::string& variable, bool warning, std::string text) {
    std::string_view m = f.message;
    const std::string prefix = "calculation " + std::to_string(calculation_) + ": ";
    if (calculation_ > 0 && m.substr(0, prefix.size()) == prefix) m.remove_prefix(prefix.size());
    int number = 0;
    if (m.substr(0, 6) == "error ") {
      for (std::size_t k = 6; k < m.size() && m[k] >= '0' && m[k] <= '9'; ++k) number = 10 * number + (m[k] - '0');
    }
    entries_.push_back({std::move(text), f.file, f.line, column, calculation_, variable, number, warning, f.message});
  }

  // A count, or null for 0 (not known, not concerned).
  static std::string json_count(std::size_t n) { return n == 0 ? "null" : std::to_string(n); }
  // The bytes of a name as they are, but for the quote, the backslash and control characters.
  static std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (const char ch : s) {
      const unsigned char u = static_cast<unsigned char>(ch);
      if (ch == '"' || ch == '\\') {
        out += '\\';
        out += ch;
      } else if (u < 0x20 || u == 0x7f) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out += buf;
      } else {
        out += ch;
      }
    }
    return out + "\"";
  }

  std::vector<Entry> entries_;
  int problems_ = 0;
  int calculation_ = 0;
};

// One pass over one task. The Run holds the values last read, as in a run, so the methods depend
// on their order and a Checker serves for a single check.
class Checker {
 public:
  Checker(Run& run, Report& report) : run_(run), out_(report) {}

  void check(const Options& options) {
    table_ = options.csv;
    profile_ = options.profile;
    if (!table_.empty()) table("--csv", table_, may_replace_as_table(table_), "table");
    if (!profile_.empty()) table("--profile", profile_, may_replace_as_profile(profile_), "profile");
    if (!table_.empty() && !profile_.empty() && same_file(table_, profile_)) {
      out_.problem({"", 0, "--csv and --profile name one file, " + quoted(profile_) + "; name two files"});
    }
    out_.problems(cut_task_name(options.task));
    const textio::Name20 name = task_file_name(options.task);
    // Without the task file there is nothing more to check; the findings on the command line's
    // files stay in the report.
    if (!run_.task.try_open_existing(textio::trimmed(name))) {
      out_.problem({std::string(textio::trimmed(name)), 0, "error 8: the task file cannot be opened"});
      return;
    }
    task_ = run_.task.name();
    for (const StreamCollision& k : streams_into_run_files(task_, table_, profile_)) {
      // A table comes from the command line, so its finding has no file to point to; only the task
      // file's own collision names one.
      out_.problem({k.role == std::string_view("TASK FILE") ? task_ : "", 0, stream_problem(k)});
    }
    try {
      if (!header()) return;
      // header has made sure that NCALC is at least 1 and that the stages fit the arrays.
      for (int ICALC = 1; ICALC <= run_.NCALC; ++ICALC) calculation(ICALC);
      // Values after the last block belong to no calculation. A reading error skips this line and
      // so keeps the number of the calculation it happened in.
      out_.set_calculation(0);
      out_.warnings(values_after_last_block(run_), "NCALC");
    } catch (const textio::IoError& e) {
      out_.reading_error(e);  // the task file cannot be read further
    }
  }

 private:
  void error(std::size_t line, const std::string& message, const std::string& variable) {
    out_.problem({task_, line, message}, variable);
  }
  std::string calc_prefix() const { return "calculation " + std::to_string(run_.calc.ICALC) + ": "; }

  // False when the rest of the task cannot be checked.
  bool header() {
    read_header_values(run_);
    // Taken before anything else is read, so that the messages below point to the header.
    const std::size_t line = run_.task.statement_line();
    if (first_line_incorrect(run_)) {
      // One message covers three conditions; the variable is the first at fault in the order
      // NCALC, LZ, NTAR.
      error(line, "error 5: the first line is incorrect (NTAR " + std::to_string(run_.NTAR) + ", LZ " +
                      number_text(run_.LZ) + ", NCALC " + std::to_string(run_.NCALC) +
                      "): NTAR and NCALC must be at least 1, LZ at least 0",
            run_.NCALC <= 0 ? "NCALC" : run_.LZ < 0.0 ? "LZ" : "NTAR");
      return false;
    }
    // These conditions do not exclude each other, so they are collected: a column with too many
    // stages and a hold-up of 0 gives two problems.
    bool ok = true;
    if (too_many_stages(run_)) {
      error(line, "error 9: NTAR " + std::to_string(run_.NTAR) + " is more than the model holds (at most 99)", "NTAR");
      ok = false;
    }
    if (no_tray(run_)) {
      error(line, "error 9: the column needs at least one tray above the cube (NTAR at least 2)", "NTAR");
      ok = false;
    }
    if (no_hold_up(run_)) {
      error(line, "error 9: the hold-up LZ must be more than 0", "LZ");
      ok = false;
    }
    return ok;
  }

  // Reads one block and checks it piece by piece. The reading goes on after a wrong value, because
  // the next piece and the next block can only be reached by reading past this one. The flags
  // times_ok and flows_ok hold back the checks that would compute with wrong values.
  void calculation(int ICALC) {
    Calculation& c = run_.calc;
    c.ICALC = ICALC;
    out_.set_calculation(ICALC);
    // Tested before the block is read, so NEWCHART still has its value from before this block.
    if (run_.NEWCHART) run_.NPT = 0;

    read_times(run_);
    const std::size_t times_line = run_.task.statement_line();
    bool times_ok = true;
    if (times_incorrect(c)) {
      error(times_line, calc_prefix() + "error 4: the final time TEND " + number_text(c.TEND) +
                            " must be at least 0 and the interval count NSTEP " + std::to_string(c.NSTEP) +
                            " at least 1",
            c.TEND < 0.0 ? "TEND" : "NSTEP");
      // Only wrong times clear the flag. A chart over its capacity leaves TEND usable, so the
      // input state is still checked.
      times_ok = false;
    } else if (chart_over_capacity(run_)) {
      error(times_line, calc_prefix() + "error 7: " + std::to_string(run_.NPT) + " chart points collected and " +
                            std::to_string(c.NSTEP) + " intervals are more than the chart holds (2500)",
            "NSTEP");
    }

    read_flows(run_);
    const std::size_t flows_line = run_.task.statement_line();
    bool flows_ok = true;
    // Error 3 comes first, as the test for error 12 expects. A flow that is not a number fails the
    // comparison FL <= QP and is reported here.
    if (reflux_above_vapour(c)) {
      error(flows_line, calc_prefix() + "error 3: the reflux FL " + number_text(c.FL) + " is above the vapour flow QP " +
                            number_text(c.QP),
            "FL");
      flows_ok = false;
    } else if (flows_impossible(c)) {
      error(flows_line, calc_prefix() + "error 12: the vapour flow QP " + number_text(c.QP) + " and the reflux FL " +
                            number_text(c.FL) + " must not be negative",
            c.QP < 0.0 ? "QP" : "FL");
      flows_ok = false;
    }
    derive_drawing(run_);

    read_file_names(run_);
    // The line of the names, kept before the component records are read; all findings about this
    // block's files use it.
    const std::size_t names_line = run_.task.statement_line();
    std::vector<std::string> cut_variables;  // cut_block_names lists the cut names first
    // A cut text without a variable still adds an empty entry, so that the later ones stay paired
    // with their findings.
    for (const textio::CutText& cut : run_.task.cut_texts()) cut_variables.push_back(cut.variable ? cut.variable : "");
    out_.problems(cut_block_names(run_), cut_variables);
    read_component_records(run_);

    for (const Collision& k : destructive_collisions(run_)) {
      error(names_line, calc_prefix() + "error 11: one file is named as " + k.first + " and as " + k.second + ": " +
                            quoted(textio::trimmed(k.name)),
            variable_of_role(k.second));
    }
    // Set when the input concentration file is one of the two tables. Reading a table as a state
    // would only add messages that follow from the same mistake.
    bool input_is_table = false;
    for (const auto& [table, what] : {std::pair{&table_, "CSV TABLE"}, std::pair{&profile_, "PROFILE TABLE"}}) {
      if (table->empty()) continue;
      for (const TableCollision& k : files_on_the_table(run_, *table)) {
        error(names_line, calc_prefix() + "error 11: one file is named as " + what + " and as " + k.role + ": " +
                              quoted(textio::trimmed(k.name)),
              variable_of_role(k.role));
        input_is_table = input_is_table || std::string_view(k.role) == "INPUT CONC_FILE";
      }
    }
    for (const StreamCollision& k : streams_into_block_files(run_)) {
      error(names_line, calc_prefix() + stream_problem(k), variable_of_role(k.role));
    }
    outputs(names_line);
    // The test for a cube that runs dry computes with QP, FL and TEND, so it needs times and flows
    // that passed.
    if (times_ok && flows_ok && !input_is_table) input(names_line);

    // Carries the chart points on to the next calculation as if this one had run. The cap keeps
    // the sum within 16 bits and the chart full: 2000 points and 600 intervals become 2500, and
    // one more interval on the same chart is again error 7.
    if (times_ok && (c.DRAWON || c.REFLCHART)) {
      const int points = run_.NPT + c.NSTEP;
      run_.NPT = static_cast<std::int16_t>(points > MAXPT ? MAXPT : points);
    }
    // Added last, so that a calculation whose input is its own output is not taken for one that
    // reads an earlier result. The resolved path lets two spellings of one file match.
    written_.insert(resolved_path(textio::trimmed(c.CONC_OUT)));
  }

  // Without the calculation's prefix, because the collisions of the whole run use this text too;
  // the block's caller puts the prefix in front.
  static std::string stream_problem(const StreamCollision& k) {
    return std::string("error 11: one file is named as ") + k.role + " and as " + k.stream + ": " +
           quoted(k.name);
  }

  // Each output must be a file that can be made or written in a folder that exists.
  void outputs(std::size_t line) {
    const Calculation& c = run_.calc;
    // Pointers to the names rather than copies: the loop knows the chart by its address and skips
    // it when none is due.
    const std::pair<const char*, const textio::Name20*> files[] = {
        {"output CONC_FILE", &c.CONC_OUT}, {"REP_FILE", &c.REP_FILE}, {"BMP_FILE", &c.BMP_FILE}};
    for (const auto& [variable, name20] : files) {
      if (name20 == &c.BMP_FILE && !chart_is_due(run_)) continue;
      const std::string name(textio::trimmed(*name20));
      const std::string what = calc_prefix() + variable + " " + quoted(name);
      const std::string why = why_not_writable(name);
      if (!why.empty()) error(line, what + why, variable);
    }
  }

  // The table of --csv or the profile of --profile: the run replaces only an earlier one
  // of its kind, and opens it before reading the task.
  void table(const char* option, const std::string& name, bool may_replace, const char* kind) {
    const std::string what = option + (" " + quoted(name));
    // Stops at the first reason, so one table gives one problem at most.
    if (!may_replace) {
      out_.problem({"", 0, what + ": that file exists and is not a run's " + kind + "; name another file or remove it"});
      return;
    }
    struct stat st;
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      out_.problem({"", 0, what + " is not a regular file (a FIFO or a device): name a file"});
      return;
    }
    const std::string why = why_not_writable(name);
    if (!why.empty()) out_.problem({"", 0, what + why});
  }

  // Checks the initial state of the calculation just read. Its findings carry the concentration
  // file's name and lines, except for a missing file, which is reported at the task's line.
  void input(std::size_t line) {
    Calculation& c = run_.calc;
    const std::string name(textio::trimmed(c.CONC_IN));
    const std::string resolved = resolved_path(name);
    if (written_.count(resolved) > 0) return;  // written by an earlier calculation: known only when it has run
    if (!textio::file_exists(name)) {
      error(line, calc_prefix() + "input CONC_FILE " + quoted(name) +
                      " neither exists nor is written by an earlier calculation",
            "input CONC_FILE");
      return;
    }
    // The line of each stage's percentages, for the messages below. There is room for MAXTAR
    // stages, which header has checked.
    std::size_t lines[MAXTAR] = {};
    try {
      run_.conc_in.open_existing(name);
      read_state_values(run_, lines);
      run_.conc_in.close();
    } catch (const textio::IoError& e) {
      // Closed on this path too, so that the next calculation can open its own input. The values
      // are only partly read, so the checks on them are left out.
      run_.conc_in.close();
      out_.reading_error(e);
      return;
    }
    Column& col = run_.column;
    auto state_error = [&](std::size_t at, const std::string& message, const char* variable) {
      out_.problem({name, at, calc_prefix() + message}, variable);
    };
    out_.warnings(negative_percentages(run_, name, lines, c.FRESH ? 1 : run_.MTAR), "CONC");
    // Only a continued calculation takes the state of the whole column from the file, so only then
    // can it belong to another column.
    if (!c.FRESH) out_.problems(state_of_another_column(run_, name));
    if (cube_amount_negative(col.LKUB)) {
      state_error(1, "error 1: the cube holds " + number_text(col.LKUB) + " g once the trays are filled", "LKUB");
    }
    if (process_time_negative(c.TPROC)) state_error(1, "error 2: the process time " + number_text(c.TPROC) + " is negative", "TPROC");
    // The distillate must be strictly less than the cube: QP 50, FL 40 and TEND 60 draw 600 g,
    // which a cube of exactly 600 g does not pass.
    if (cube_runs_dry(c, col.LKUB)) {
      state_error(1, "error 6: the distillate (QP - FL) * TEND = " + number_text((c.QP - c.FL) * c.TEND) +
                         " g is not less than the cube's " + number_text(col.LKUB) + " g",
                  "TEND");
    }
    const int stages = c.FRESH ? 1 : run_.MTAR;  // a fresh start's stages all have the charge's composition
    for (int j = 0; j < stages; ++j) {
      double S = 0.0;
      for (int i = 0; i < NKOMP; ++i) S += c.CONC[j * NKOMP + i];
      const double off = std::fabs(S / 100.0 - 1.0);
      // With the tolerance of 1e-5, a sum of 100.002 is off by 2e-5 and an error, 100.00095 is off
      // by 9.5e-6 and a warning, and 100.0005 passes without a word.
      if (sum_is_off(S)) {
        state_error(lines[j], "error 7: the percentages of stage " + std::to_string(j + 1) + " add up to " +
                                  number_text(S) + ", not 100",
                    "CONC");
      } else if (off >= 0.9 * kSumTolerance) {
        out_.warning({name, lines[j], calc_prefix() + "the percentages of stage " + std::to_string(j + 1) +
                                          " add up to " + number_text(S) +
                                          ", within a tenth of the tolerance of error 7: renormalise the state"},
                     "CONC");
      }
    }
  }

  Run& run_;
  Report& out_;
  // The task file's name once it is open; empty until then.
  std::string task_;
  std::string table_;    // the --csv file, empty without one
  std::string profile_;  // the --profile file, empty without one
  std::set<std::string> written_;  // output concentration files of the earlier calculations
};

}  // namespace

// The report is written after the walk, however early that ended, so a task that cannot be opened
// still gives its output.
int list_task_problems(const Options& options) {
  auto run = std::make_unique<Run>();
  Report report;
  Checker(*run, report).check(options);
  report.write(options.check_format);
  return report.problem_count();
}

}  // namespace batchrect
