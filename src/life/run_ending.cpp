#include "life/run_ending.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "life/stop_request.h"
#include "textio/io_error.h"
#include "textio/stop.h"

namespace batchrect {

namespace {

// The record that ends the run. When the console itself cannot be written (standard
// output closed, on a full device, or a reader that went away), the record goes to the
// standard error stream, the other half of the console, so the run still ends in order.
void last_console_record(Run& run, const std::string& record) {
  try {
    run.console.put_record(record);
    run.console.flush();
  } catch (const textio::IoError&) {
    std::fprintf(stderr, "%s\n", record.c_str());
  }
}

// Closes the files a failed run leaves open: the report with its records (a file that
// cannot take them any more has already had its say), while an output concentration file
// not yet complete is dropped and its old version kept.
void close_files(Run& run) {
  run.report.discard();
  run.conc_out.discard();
  run.task.close();
  run.conc_in.close();
  try {
    run.console.flush();
  } catch (const std::exception&) {
  }
}

}  // namespace

int end_run(Run& run, const Options& options, void (*body)(Run&, const Options&)) {
  int status = kExitError;
  try {
    body(run, options);
    run.console.flush();
    return kExitNormal;
  } catch (const RunStop& stop) {
    if (stop.has_text()) last_console_record(run, stop.text());
  } catch (const textio::IoError& error) {
    last_console_record(run, std::string("severe: ") + error.what());
    // Where the read went wrong, for the person who has to mend the file.
    if (error.located()) std::fprintf(stderr, "%s\n", error.located_text().c_str());
  } catch (const RunInterrupted& stop) {
    status = stop.exit_status();
    close_files(run);
    std::fprintf(stderr, "%s\n", stop.what());
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("batchrect: out of memory, the run stopped\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "batchrect: internal error, the run stopped: %s\n", error.what());
  } catch (...) {
    std::fputs("batchrect: internal error, the run stopped\n", stderr);
  }
  close_files(run);
  return status;
}

}  // namespace batchrect
