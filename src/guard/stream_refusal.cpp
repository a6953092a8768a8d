#include "guard/stream_refusal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "guard/output_refusal.h"
#include "task/run_errors.h"
#include "textio/file_identity.h"

namespace batchrect {

using textio::Value;

namespace {

constexpr const char* kStandardOutput = "STANDARD OUTPUT";
constexpr const char* kStandardError = "STANDARD ERROR";

// Adds the collision of a file with the standard streams, when either writes into it.
void look_at(std::vector<StreamCollision>& found, const char* role, std::string_view file) {
  const bool out = stream_writes_into(1, file);
  const bool err = stream_writes_into(2, file);
  if (out || err) found.push_back({role, out ? kStandardOutput : kStandardError, std::string(file), out && err});
}

}  // namespace

std::vector<StreamCollision> streams_into_run_files(std::string_view task, std::string_view table,
                                                    std::string_view profile) {
  std::vector<StreamCollision> found;
  look_at(found, "TASK FILE", task);
  if (!table.empty()) look_at(found, "CSV TABLE", table);
  if (!profile.empty()) look_at(found, "PROFILE TABLE", profile);
  return found;
}

std::vector<StreamCollision> streams_into_block_files(const Run& run) {
  const Calculation& c = run.calc;
  std::vector<StreamCollision> found;
  const std::pair<const char*, const textio::Name20*> files[] = {
      {"INPUT CONC_FILE", &c.CONC_IN}, {"OUTPUT CONC_FILE", &c.CONC_OUT}, {"REP_FILE", &c.REP_FILE},
      {"BMP_FILE", &c.BMP_FILE}};
  for (const auto& [role, name] : files) {
    if (name == &c.BMP_FILE && !chart_is_due(run)) continue;
    look_at(found, role, textio::trimmed(*name));
  }
  return found;
}

void refuse_streams(Run& run, const std::vector<StreamCollision>& found) {
  if (found.empty()) return;
  const StreamCollision& k = found.front();
  if (k.stream == kStandardOutput && !k.both_streams) {
    // What the console still holds in its buffer (the banner, in the first calculation) is
    // dropped with the rest: standard output is pointed at /dev/null before the buffer goes
    // out, and the error's records go to standard error.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
    run.console.open_console(stderr);
  }
  stop_with(run, RunError::OneFileTwoUses,
            {Value::T(k.role), Value::T(" AND AS "), Value::T(k.stream), Value::T(" "), Value::T(k.name)});
}

}  // namespace batchrect
