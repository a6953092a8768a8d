/*
 * Turns the argument vector into a CommandLine: the command to run, its options, or one line
 * saying what was wrong. parse_command_line walks the arguments once from left to right, fetches
 * values through option_value and checks numbers with parse_threads and parse_tolerance. Rules
 * that tie options to each other wait until the walk ends, because the options may come in any
 * order. Nothing is printed here: the caller prints the error, usage_text or version_text and
 * chooses the exit status.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "stiff/stiff_integrator.h"
#include "stiff/stop_condition.h"

#ifndef BATCHRECT_VERSION
// Used when the build defines no version. A definition from outside has to be a quoted string as
// well, since version_text appends it to a std::string.
#define BATCHRECT_VERSION "0.0.0"
#endif

namespace batchrect {

namespace {

// The error message in parse_command_line and the help in usage_text spell this limit out as 256,
// so the three have to change together.
constexpr int kMaxThreads = 256;

// "--name=value" or "--name value": the value, or false when it is missing.
bool option_value(std::string_view arg, std::string_view name, int argc, char** argv, int& i,
                  std::string& value, bool& matched) {
  matched = false;
  // The separate form takes the next argument whatever it looks like: "--csv --check" names a
  // table called "--check". Advancing i keeps the caller's loop from reading the value again as an
  // argument.
  if (arg == name) {
    matched = true;
    // matched is already true here, which lets the caller tell an option without its value from a
    // different option.
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  // The character after the name must be '=', so "--csvx" is not taken for "--csv". "--csv=" does
  // match, with an empty value that the caller has to refuse.
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    matched = true;
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

bool parse_threads(const std::string& text, int& threads) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  // The end pointer catches leftovers: "4x" stops at the x and is refused. The range is tested
  // while n is still a long, so the cast below cannot change the value; on refusal threads keeps
  // what it had.
  if (errno != 0 || *end != '\0' || n < 1 || n > kMaxThreads) return false;
  threads = static_cast<int>(n);
  return true;
}

// A tolerance of the stiff integrator: a finite number above zero and below one.
bool parse_tolerance(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Both limits are excluded, so "0" and "1" fail while "0.5" passes. "nan" and "inf" are readable
  // by strtod and need the isfinite test; a number too small for a double, such as 1e-400, also
  // fails.
  if (errno != 0 || *end != '\0' || !std::isfinite(v) || !(v > 0.0) || !(v < 1.0)) return false;
  value = v;
  return true;
}

// The options of the integrator, once the whole line is read: what belongs to the stiff
// integrator needs it, and the build must have it.
std::string integrator_conflict(const Options& o, bool tolerances_given) {
  // Tested first, so that a build without the stiff integrator says so before any rule about its
  // options is looked at.
  if (o.integrator == "stiff" && !stiff_integrator_available()) {
    return "--integrator stiff is not available in this build (it was built without SUNDIALS)";
  }
  if (o.integrator != "stiff" && !o.stop_when.empty()) {
    return "option '--stop-when' needs '--integrator stiff'";
  }
  // The values alone cannot show this: a tolerance given as its own default looks the same as one
  // not given, hence the separate flag.
  if (o.integrator != "stiff" && tolerances_given) {
    return "options '--rtol' and '--atol' need '--integrator stiff'";
  }
  return "";
}

}  // namespace

// The first fault from the left decides the error. --help and --version end the walk at once, so
// what follows them is not examined and the closing rules are skipped. An option given twice keeps
// its last value, except --stop-when, which collects.
CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  bool options_done = false;
  bool tolerances_given = false;
  bool has_format = false;
  // Returns a copy of cl, so that a faulty argument can be reported in a single return statement.
  auto usage_error = [&cl](std::string message) {
    cl.command = Command::UsageError;
    cl.error = std::move(message);
    return cl;
  };
  for (int i = 1; i < argc; ++i) {
    // A string_view must not be built from a null pointer; a null argument is treated as an empty
    // one.
    const std::string_view arg = argv[i] != nullptr ? std::string_view(argv[i]) : std::string_view();
    // A lone "-" and an empty argument fail the size test and count as task file names, as does
    // everything after "--".
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
        continue;
      }
      if (arg == "--help" || arg == "-h") {
        cl.command = Command::Help;
        return cl;
      }
      if (arg == "--version") {
        cl.command = Command::Version;
        return cl;
      }
      if (arg == "--check") {
        cl.options.check = true;
        continue;
      }
      std::string value;
      bool matched = false;
      // option_value returns false both for another option and for a missing value; "|| matched"
      // brings the second case in here, where the empty value gives the usage error. The other
      // options with values follow the same pattern.
      if (option_value(arg, "--csv", argc, argv, i, value, matched) || matched) {
        if (!matched || value.empty()) return usage_error("option '--csv' needs a file name");
        cl.options.csv = value;
        continue;
      }
      if (option_value(arg, "--format", argc, argv, i, value, matched) || matched) {
        if (value == "text") {
          cl.options.check_format = CheckFormat::Text;
        } else if (value == "json") {
          cl.options.check_format = CheckFormat::Json;
        } else {
          return usage_error("option '--format' needs 'text' or 'json'");
        }
        has_format = true;
        continue;
      }
      if (option_value(arg, "--profile", argc, argv, i, value, matched) || matched) {
        if (!matched || value.empty()) return usage_error("option '--profile' needs a file name");
        cl.options.profile = value;
        continue;
      }
      if (option_value(arg, "--threads", argc, argv, i, value, matched) || matched) {
        // A missing value arrives as empty text, which parse_threads refuses, so it needs no test
        // of its own.
        if (!parse_threads(value, cl.options.threads)) {
          return usage_error("option '--threads' needs a whole number from 1 to 256");
        }
        continue;
      }
      if (arg == "--stats") {
        cl.options.stats = true;
        continue;
      }
      if (option_value(arg, "--integrator", argc, argv, i, value, matched) || matched) {
        if (value != "merson" && value != "stiff") {
          return usage_error("option '--integrator' needs 'merson' or 'stiff'");
        }
        cl.options.integrator = value;
        continue;
      }
      if (option_value(arg, "--rtol", argc, argv, i, value, matched) || matched) {
        if (!parse_tolerance(value, cl.options.rtol)) {
          return usage_error("option '--rtol' needs a number above 0 and below 1");
        }
        tolerances_given = true;
        continue;
      }
      if (option_value(arg, "--atol", argc, argv, i, value, matched) || matched) {
        if (!parse_tolerance(value, cl.options.atol)) {
          return usage_error("option '--atol' needs a number above 0 and below 1");
        }
        tolerances_given = true;
        continue;
      }
      if (option_value(arg, "--stop-when", argc, argv, i, value, matched) || matched) {
        StopCondition condition;
        std::string why;
        if (value.empty()) return usage_error("option '--stop-when' needs a condition");
        // The condition is parsed only to refuse a bad one while the command line is read; the
        // options keep its text, not the parsed form.
        if (!parse_stop_condition(value, condition, why)) return usage_error("option '--stop-when' " + why);
        cl.options.stop_when.push_back(value);
        continue;
      }
      return usage_error("unknown option '" + std::string(arg) + "'");
    }
    if (cl.options.has_task) return usage_error("more than one task file: '" + std::string(arg) + "'");
    cl.options.has_task = true;
    cl.options.task = std::string(arg);
  }
  // Runs for --check as well, so a conflict between integrator options is a usage error even when
  // nothing would be computed.
  const std::string conflict = integrator_conflict(cl.options, tolerances_given);
  if (!conflict.empty()) return usage_error(conflict);
  if (has_format && !cl.options.check) return usage_error("option '--format' is for --check only");
  return cl;
}

// The limits and defaults are plain text here, so a change to an option's range or default must be
// repeated by hand.
std::string usage_text() {
  return "Usage: batchrect [OPTION]... [TASKFILE]\n"
         "Simulates the batch rectification of a ten-component mixture as the task file\n"
         "TASKFILE describes it (default task06.txt; only its first 20 characters are used).\n"
         "\n"
         "Options:\n"
         "  --check        read the task file and every input concentration file, report\n"
         "                 each problem that can be known before computing (the --csv\n"
         "                 FILE's too), one per line on standard output; compute nothing\n"
         "                 and write no file\n"
         "  --format FMT   how --check lists them: text (the default) or json, one\n"
         "                 JSON object whose \"problems\" hold one object per problem\n"
         "  --csv FILE     also write the whole run as one table: one row per interval\n"
         "                 record and per final state, every number in full precision;\n"
         "                 FILE may be new, empty or an earlier table, nothing else\n"
         "  --profile FILE  also write every stage's temperature and its liquid's and\n"
         "                 vapour's compositions at every record, one row per stage,\n"
         "                 by the rules of --csv\n"
         "  --threads N    search the stages' boiling points on N threads, 1 to 256\n"
         "                 (default 1); every output is the same with any N\n"
         "  --integrator NAME  merson (default): the exact integrator, every output as\n"
         "                 specified; stiff: CVODE's BDF method, for tall columns and small\n"
         "                 hold-ups, outputs within its tolerances of the exact ones\n"
         "  --rtol R       the stiff integrator's relative tolerance (default 1e-6)\n"
         "  --atol A       its absolute tolerance, in fractions (default 1e-9)\n"
         "  --stop-when C  with the stiff integrator: end a calculation where C is met,\n"
         "                 [N:]QUANTITY OP VALUE, QUANTITY head (top tray, C), receiver,\n"
         "                 cube (g), receiver%I or vapour%I (mass %), OP >= > <= <; N:\n"
         "                 calculation N only; repeated, the first met ends it\n"
         "  --stats        each calculation's integration counts on standard error\n"
         "  -h, --help     show this text and end\n"
         "  --version      show the program's name and version and end\n"
         "  --             end of the options: the next argument is the task file\n"
         "\n"
         "Exit status:\n"
         "  0  normal end (the TIME PROGRAM END record written), or --check found nothing\n"
         "  1  a numbered error, a reading or file error, or --check found a problem\n"
         "  2  a usage error on the command line, or a --csv or --profile FILE that is\n"
         "     not a table of its kind\n"
         "  130, 143  stopped by SIGINT (Ctrl-C) or SIGTERM\n"
         "\n"
         "The guide: README.md and docs/ in the source tree (docs/messages.md lists every message).\n";
}

// Ends with its own newline because the caller prints it with fputs, which adds none.
std::string version_text() { return std::string("batchrect ") + BATCHRECT_VERSION + "\n"; }

}  // namespace batchrect
