// The input concentration file, as a fresh start and as a continuation: reading, the
// checks of the initial state, the start balance, the boiling temperatures, one output
// interval and the end of the calculation. An output file the program writes must read
// back as the input of a continuation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "expand.h"
#include "memory_file.h"
#include "run/end_of_calculation.h"
#include "run/initial_state.h"
#include "run/time_loop.h"
#include "task/run_state.h"
#include "textio/io_error.h"
#include "textio/stop.h"

namespace {

using batchrect::Run;

// A continuation file names no stage count; take the one its "grad C" records show,
// as the program's own output files have one per stage below the receiver.
int stages_of(std::string_view text) {
  int trays = 0;
  for (std::size_t at = text.find("grad C"); at != std::string_view::npos; at = text.find("grad C", at + 1)) {
    ++trays;
  }
  const int mtar = trays + 1;
  return mtar < 3 ? 3 : (mtar > batchrect::MAXTAR ? batchrect::MAXTAR : mtar);
}

// Outputs must be regular files that can be replaced by renaming: they go to a folder of
// their own, named short enough for the task file's 20 characters (/tmp/bcXXXXXX/r).
struct OutputFolder {
  OutputFolder() {
    char pattern[] = "/tmp/bcXXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    folder = pattern;
    report = folder + "/r";
    chart = folder + "/c";
    output = folder + "/o";
  }
  ~OutputFolder() {
    for (const std::string* f : {&report, &chart, &output}) std::remove(f->c_str());
    ::rmdir(folder.c_str());
  }
  std::string folder, report, chart, output;
};

std::unique_ptr<Run> make_run(int mtar, bool fresh, bool empty_receiver, const std::string& in,
                              const std::string& out, const OutputFolder& files) {
  auto run = std::make_unique<Run>();
  run->console.open_replace("/dev/null");
  run->warnings = nullptr;
  run->NTAR = mtar - 1;
  run->MTAR = mtar;
  run->LZ = 12.0;
  run->NCALC = 2;  // the chart waits for a later calculation: none is drawn here
  run->MODE = 3;   // the output file carries the vapour block as well
  run->NEWCHART = false;
  batchrect::Calculation& c = run->calc;
  c.ICALC = 1;
  c.TEND = 1.0;
  c.NSTEP = 1;
  c.FRESH = fresh;
  c.QP = 50.0;
  c.FL = 45.0;
  c.EMPTYLD = empty_receiver;
  c.DRATE = 5.0f;
  c.DRAWON = true;
  c.REPEXIST = true;
  c.CONC_IN = batchrect::textio::make_name20(in);
  c.CONC_OUT = batchrect::textio::make_name20(out);
  c.REP_FILE = batchrect::textio::make_name20(files.report);
  c.BMP_FILE = batchrect::textio::make_name20(files.chart);
  for (float& k : c.COEF) k = 1.0f;
  return run;
}

// Loads the state; true when it passed every check.
bool load(Run& run) {
  try {
    batchrect::load_initial_state(run);
    return true;
  } catch (const batchrect::RunStop&) {
  } catch (const batchrect::textio::IoError&) {
  }
  return false;
}

std::string content_of(const std::string& name) {
  std::string s;
  if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

void calculate(batchrect::fuzz::MemoryFile& input, const OutputFolder& files, int mtar, bool fresh,
               bool empty_receiver) {
  std::remove(files.report.c_str());  // the report is appended to: keep it to one calculation
  std::remove(files.output.c_str());
  auto run = make_run(mtar, fresh, empty_receiver, input.name(), files.output, files);
  if (!load(*run)) return;
  try {
    batchrect::run_time_loop(*run);
    batchrect::finish_calculation(*run);
  } catch (const batchrect::RunStop&) {
    return;  // the column equations broke down: the run ends with its message
  }

  // The final state, unless a value could not be printed in its field, is a valid continuation.
  const std::string saved = content_of(files.output);
  if (saved.find_first_of("*NI") != std::string::npos) return;
  auto next = make_run(mtar, false, false, files.output, files.output, files);
  try {
    batchrect::load_initial_state(*next);
  } catch (const batchrect::RunStop&) {
  } catch (const batchrect::textio::IoError&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static batchrect::fuzz::MemoryFile input("conc_in");
  static const OutputFolder files;
  const std::string bytes = batchrect::fuzz::expanded(data, size);
  input.set(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const std::string_view text(bytes);
  calculate(input, files, 5, true, false);
  calculate(input, files, stages_of(text), false, bytes.size() % 2 == 1);
  return 0;
}
