#include "cli/check.h"

#include <csignal>
#include <cstdio>

#include "guard/task_check.h"
#include "life/run_ending.h"

namespace batchrect {

int check_task(const Options& options) {
  // A reader that goes away (`batchrect --check | head -1`) makes the lines fail to be
  // written, as a full device does, instead of ending the check without a word.
  std::signal(SIGPIPE, SIG_IGN);
  const int problems = list_task_problems(options);
  const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written) std::fputs("severe: error during write, unit 6, file stdout\n", stderr);
  return problems == 0 && written ? kExitNormal : kExitError;
}

}  // namespace batchrect
