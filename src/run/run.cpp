/*
 * Carries a run from its options to its exit status. run_program rejects unsuitable table and
 * profile names first, then gives run_calculations to end_run, which handles every ending. Each
 * calculation passes through reading its block, refusing clashing files, loading the state,
 * integrating and finishing, all on the one shared Run, so a later step relies on what the earlier
 * ones left there.
 */
#include "run/run.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "chart/bitmap.h"
#include "chart/palette.h"
#include "guard/findings.h"
#include "guard/stream_refusal.h"
#include "guard/table_refusal.h"
#include "life/stop_request.h"
#include "model/fast/stage_team.h"
#include "run/clock.h"
#include "run/end_of_calculation.h"
#include "run/initial_state.h"
#include "run/task_file.h"
#include "run/time_loop.h"
#include "task/run_errors.h"
#include "textio/file_identity.h"
#include "textio/io_error.h"
#include "textio/stop.h"
#include "textio/write.h"

namespace batchrect {

using textio::Value;

namespace {

void start_up(Run& run, const Options& options) {
  textio::write_free(run.console, {Value::T("BATCH RECTIFICATION OF A TEN-COMPONENT MIXTURE")});
  PALIT(run.PAL);
  init_head(run.HEAD);
  // Set before the header is read, since read_task_header may then change ICOL[10] to 252.
  for (std::int16_t& c : run.ICOL) c = 255;

  warn_all(run, cut_task_name(options.task));
  const textio::Name20 name = task_file_name(options.task);
  if (!run.task.try_open_existing(textio::trimmed(name))) {
    stop_with(run, RunError::TaskFileOpen, {Value::T(std::string_view(name.data(), name.size()))});
  }
  read_task_header(run);
  // Cleared once for the whole run; read_calculation_block clears the points again for each block
  // only under NEWCHART, so otherwise they accumulate from one calculation to the next.
  run.NPT = 0;
  std::memset(run.MDAT, 0, sizeof run.MDAT);
  run.start_time = read_clock();
}

void normal_end(Run& run) {
  run.end_time = read_clock();
  const ClockTime& b = run.start_time;
  const ClockTime& e = run.end_time;
  textio::write_free(run.console, {Value::T(" TIME PROGRAM BEGIN "), Value::I2(b.hours), Value::I2(b.minutes),
                                   Value::I2(b.seconds)});
  textio::write_free(run.console, {Value::T(" TIME PROGRAM END   "), Value::I2(e.hours), Value::I2(e.minutes),
                                   Value::I2(e.seconds)});
}

void run_calculations(Run& run, const Options& options) {
  // Comes before the opens below, because open_replace empties an earlier table.
  refuse_streams(run,
                 streams_into_run_files(textio::trimmed(task_file_name(options.task)), options.csv, options.profile));
  if (!options.csv.empty()) run.csv.open_replace(options.csv);
  if (!options.profile.empty()) run.profile.open_replace(options.profile);
  start_up(run, options);
  // Follows start_up because it takes the stage count, and stays in scope for all calculations, so
  // that RAVID02 can find a team in the column.
  const StageTeamScope stage_team(run.column, options.threads, run.MTAR);
  for (int ICALC = 1; ICALC <= run.NCALC; ++ICALC) {
    // Asked before the block is read, while run.calc still holds the previous calculation's times
    // for the message.
    stop_if_requested_before(run, ICALC);
    read_calculation_block(run, ICALC);
    refuse_files_on_the_table(run);
    refuse_streams(run, streams_into_block_files(run));
    load_initial_state(run);
    run_time_loop(run);
    finish_calculation(run);
  }
  // NCALC + 1 makes a late request read as "after calculation NCALC".
  stop_if_requested_before(run, run.NCALC + 1);
  normal_end(run);
  // Closed explicitly because close() throws when the system reports a failure, while the
  // destructor ignores it.
  run.csv.close();
  run.profile.close();
}

}  // namespace

int run_program(Run& run, const Options& options) {
  // Installed first, so that a signal during start-up is recorded and acted on before calculation
  // 1.
  install_signal_handlers();
  run.console.open_console();
  if (!options.csv.empty() && !may_replace_as_table(options.csv)) {
    std::fprintf(stderr, "batchrect: --csv '%s': that file exists and is not a run's table; name "
                 "another file or remove it\n", options.csv.c_str());
    return kExitUsage;
  }
  if (!options.profile.empty() && !may_replace_as_profile(options.profile)) {
    std::fprintf(stderr, "batchrect: --profile '%s': that file exists and is not a run's profile; name "
                 "another file or remove it\n", options.profile.c_str());
    return kExitUsage;
  }
  // Tested while both files are still untouched; the first open would already empty an earlier
  // table.
  if (!options.csv.empty() && !options.profile.empty() && same_file(options.csv, options.profile)) {
    std::fprintf(stderr, "batchrect: --csv and --profile name one file, '%s'; name two files\n",
                 options.profile.c_str());
    return kExitUsage;
  }
  return end_run(run, options, run_calculations);
}

}  // namespace batchrect
