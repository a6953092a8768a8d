// --help against what the command line accepts and what the guide lists: every option the
// parser takes is shown, every option shown is taken, and the exit statuses are the guide's.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "parse_args.h"
#include "stiff/stiff_integrator.h"

namespace batchrect::testing {
namespace {

// The options at the start of the help's option lines ("  -h, --help", "  --csv FILE").
std::set<std::string> options_shown(const std::string& help) {
  std::set<std::string> shown;
  const std::regex line(R"(^  (-[-a-z]*)(, (--[a-z]+))?( [A-Z]+)? {2,}\S)");
  std::istringstream in(help);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_search(l, m, line)) {
      shown.insert(m[1]);
      if (m[3].matched) shown.insert(m[3]);
    }
  }
  return shown;
}

TEST(HelpText, ShowsEveryOptionTheCommandLineTakes) {
  struct Form {
    std::string option;
    std::vector<std::string> args;
  };
  const Form forms[] = {
      {"-h", {"-h"}},           {"--help", {"--help"}},          {"--version", {"--version"}},
      {"--check", {"--check"}}, {"--csv", {"--csv", "t.csv"}},   {"--threads", {"--threads", "2"}},
      {"--profile", {"--profile", "p.csv"}}, {"--", {"--", "-odd.txt"}},
      {"--integrator", {"--integrator", "merson"}}, {"--stats", {"--stats"}},
      // The stiff integrator's own options, taken where the build has it.
      {"--rtol", {"--integrator", "stiff", "--rtol", "1e-7"}},
      {"--atol", {"--integrator", "stiff", "--atol", "1e-10"}},
      {"--stop-when", {"--integrator", "stiff", "--stop-when", "head>=80"}},
      {"--format", {"--check", "--format", "json"}},
  };
  const std::set<std::string> shown = options_shown(usage_text());
  std::set<std::string> taken;
  for (const Form& f : forms) {
    if (f.args.front() != "--integrator" || stiff_integrator_available() || f.args[1] != "stiff") {
      EXPECT_NE(parse(f.args).command, Command::UsageError) << f.option;
    }
    taken.insert(f.option);
  }
  EXPECT_EQ(shown, taken);
}

// The statuses of the help's "Exit status:" lines and of the guide's table of statuses.
TEST(HelpText, ListsTheExitStatusesOfTheGuide) {
  std::set<std::string> help_statuses;
  {
    std::istringstream in(usage_text().substr(usage_text().find("Exit status:")));
    const std::regex row(R"(^  ([0-9][0-9, ]*[0-9]|[0-9])  )");
    for (std::string l; std::getline(in, l);) {
      std::smatch m;
      if (std::regex_search(l, m, row)) help_statuses.insert(m[1]);
    }
  }
  std::ifstream guide(BATCHRECT_CASES "/../../docs/messages.md");
  ASSERT_TRUE(guide) << "docs/messages.md";
  std::set<std::string> guide_statuses;
  bool in_table = false;
  for (std::string l; std::getline(guide, l);) {
    if (l == "| Status | Meaning |") in_table = true;
    else if (in_table && l.empty()) break;
    std::smatch m;
    if (in_table && std::regex_search(l, m, std::regex(R"(^\| ([0-9][0-9, ]*) \|)"))) guide_statuses.insert(m[1]);
  }
  EXPECT_EQ(help_statuses, guide_statuses);
  EXPECT_EQ(help_statuses, (std::set<std::string>{"0", "1", "2", "130, 143"}));
}

}  // namespace
}  // namespace batchrect::testing
