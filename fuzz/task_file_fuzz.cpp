// The task file: the run header and every calculation block, with all their checks.
// Each input ends in a numbered error, a reading message, or after its last block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "memory_file.h"
#include "run/run_state.h"
#include "run/task_file.h"
#include "textio/io_error.h"
#include "textio/stop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static batchrect::fuzz::MemoryFile file("task");
  file.set(data, size);
  auto run = std::make_unique<batchrect::Run>();
  run->console.open_replace("/dev/null");
  if (!run->task.try_open_existing(file.name())) std::abort();
  try {
    batchrect::read_task_header(*run);
    if (run->MTAR < 3 || run->MTAR > batchrect::MAXTAR || !(run->LZ > 0.0)) std::abort();
    for (int ICALC = 1; ICALC <= run->NCALC; ++ICALC) {
      batchrect::read_calculation_block(*run, ICALC);
      const batchrect::Calculation& c = run->calc;
      // What the checks let through is what the rest of the run relies on.
      if (!(c.TEND >= 0.0) || c.NSTEP <= 0 || run->NPT + c.NSTEP > batchrect::MAXPT || !(c.FL <= c.QP)) {
        std::abort();
      }
    }
  } catch (const batchrect::RunStop&) {
  } catch (const batchrect::textio::IoError&) {
  }
  return 0;
}
