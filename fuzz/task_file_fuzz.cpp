// The task file: the run header and every calculation block, with all their checks.
// Each input ends in a numbered error, a reading message, or after its last block. File names
// with control bytes must be refused; inputs past 4096 bytes come from expand.h.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "expand.h"
#include "memory_file.h"
#include "run/task_file.h"
#include "task/run_state.h"
#include "textio/io_error.h"
#include "textio/stop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static batchrect::fuzz::MemoryFile file("task");
  const std::string input = batchrect::fuzz::expanded(data, size);
  file.set(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  auto run = std::make_unique<batchrect::Run>();
  run->console.open_replace("/dev/null");
  run->warnings = nullptr;
  if (!run->task.try_open_existing(file.name())) std::abort();
  try {
    batchrect::read_task_header(*run);
    if (run->MTAR < 3 || run->MTAR > batchrect::MAXTAR || !(run->LZ > 0.0)) std::abort();
    for (int ICALC = 1; ICALC <= run->NCALC; ++ICALC) {
      batchrect::read_calculation_block(*run, ICALC);
      const batchrect::Calculation& c = run->calc;
      // A name the C library would read otherwise than the task file writes it is refused.
      for (const batchrect::textio::Name20* n : {&c.CONC_IN, &c.CONC_OUT, &c.REP_FILE, &c.BMP_FILE}) {
        for (const char ch : *n) {
          const unsigned char u = static_cast<unsigned char>(ch);
          if (u < 0x20 || u == 0x7f) std::abort();
        }
      }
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
