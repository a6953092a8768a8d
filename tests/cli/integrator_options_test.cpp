// The integrator's options on the command line: what each takes, what needs the stiff
// integrator, and what a build without it says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "parse_args.h"
#include "stiff/stiff_integrator.h"

namespace batchrect::testing {
namespace {

// Mixes the "--name value" and "--name=value" spellings and gives --stop-when twice, so one parse
// covers both forms and a repeated option. It is skipped without the stiff integrator, where the
// same line is a usage error.
TEST(IntegratorOptions, StiffOptionsAreTaken) {
  if (!stiff_integrator_available()) GTEST_SKIP() << "built without SUNDIALS";
  const CommandLine cl = parse({"--integrator=stiff", "--rtol", "1e-8", "--atol=1e-12", "--stop-when",
                                "head>=80", "--stop-when=2:receiver%3<60", "--stats", "t.txt"});
  ASSERT_EQ(cl.command, Command::Run) << cl.error;
  EXPECT_EQ(cl.options.integrator, "stiff");
  // Compared exactly: the text has to convert to the same double as the literal, so a detour
  // through single precision would fail here.
  EXPECT_EQ(cl.options.rtol, 1e-8);
  EXPECT_EQ(cl.options.atol, 1e-12);
  // Conditions add up in the order given and stay as text, the "2:" prefix included.
  EXPECT_EQ(cl.options.stop_when, (std::vector<std::string>{"head>=80", "2:receiver%3<60"}));
  EXPECT_TRUE(cl.options.stats);
}

TEST(IntegratorOptions, TheExactPathIsTheDefault) {
  const CommandLine cl = parse({"t.txt"});
  EXPECT_EQ(cl.options.integrator, "merson");
  EXPECT_FALSE(cl.options.stats);
  EXPECT_TRUE(cl.options.stop_when.empty());
}

TEST(IntegratorOptions, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // Both tolerance bounds are exclusive, hence 0 and 1 themselves; "inf" reads as a number but is
  // still out of range.
  const Case cases[] = {
      {{"--integrator", "rk4"}, "'merson' or 'stiff'"},
      {{"--integrator"}, "'merson' or 'stiff'"},
      {{"--stop-when", "head>=80"}, "needs '--integrator stiff'"},
      {{"--rtol", "1e-7"}, "need '--integrator stiff'"},
      {{"--integrator", "stiff", "--rtol", "0"}, "above 0 and below 1"},
      {{"--integrator", "stiff", "--atol", "1"}, "above 0 and below 1"},
      {{"--integrator", "stiff", "--atol", "inf"}, "above 0 and below 1"},
      {{"--integrator", "stiff", "--stop-when", "head"}, "no comparison"},
      {{"--integrator", "stiff", "--stop-when"}, "needs a condition"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse(c.args);
    EXPECT_EQ(cl.command, Command::UsageError) << c.args.front();
    // Without the stiff integrator, a case such as "--integrator stiff --rtol 0" must still fail,
    // but its wording is not compared. The size test comes first because a lone "--integrator" has
    // no args[1].
    if (stiff_integrator_available() || c.args.size() < 2 || c.args[1] != "stiff") {
      EXPECT_NE(cl.error.find(c.says), std::string::npos) << cl.error;
    }
  }
}

TEST(IntegratorOptions, ABuildWithoutTheStiffIntegratorSaysSo) {
  if (stiff_integrator_available()) GTEST_SKIP() << "built with SUNDIALS";
  const CommandLine cl = parse({"--integrator", "stiff", "t.txt"});
  EXPECT_EQ(cl.command, Command::UsageError);
  EXPECT_NE(cl.error.find("not available in this build"), std::string::npos) << cl.error;
}

}  // namespace
}  // namespace batchrect::testing
