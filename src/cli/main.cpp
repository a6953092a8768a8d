// batchrect: batch rectification of a ten-component mixture.
#include <cstdio>
#include <memory>

#include "cli/check.h"
#include "cli/command_line.h"
#include "cli/standard_streams.h"
#include "run/run.h"
#include "stiff/stiff_integrator.h"

// The order matters: the standard descriptors are held before anything can open a file, and the
// buffer is set before the first output, as setvbuf requires.
int main(int argc, char** argv) {
  batchrect::hold_closed_standard_streams();
  batchrect::buffer_standard_output();
  const batchrect::CommandLine cl = batchrect::parse_command_line(argc, argv);
  switch (cl.command) {
    case batchrect::Command::Help:
      std::fputs(batchrect::usage_text().c_str(), stdout);
      // Output is fully buffered, so a failed write may show only at this flush; it then becomes
      // exit status 1.
      return std::fflush(stdout) == 0 ? 0 : 1;
    case batchrect::Command::Version:
      std::fputs(batchrect::version_text().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case batchrect::Command::UsageError:
      std::fprintf(stderr, "batchrect: %s\nTry 'batchrect --help' for more information.\n", cl.error.c_str());
      return batchrect::kExitUsage;
    case batchrect::Command::Run:
      break;
  }
  if (cl.options.check) return batchrect::check_task(cl.options);
  auto run = std::make_unique<batchrect::Run>();
  run->stats = cl.options.stats;
  // The run borrows this object through a plain pointer, so it has to live until run_program
  // returns. With merson, run->integration is left as it was constructed.
  std::unique_ptr<batchrect::IntervalIntegrator> stiff;
  if (cl.options.integrator == "stiff") {
    stiff = batchrect::make_stiff_integrator(cl.options);
    run->integration = stiff.get();
  }
  return batchrect::run_program(*run, cl.options);
}
