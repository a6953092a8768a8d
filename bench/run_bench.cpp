// Whole runs of the program, measured against their arithmetic floor.
//
// For each task the program itself is started in a folder of its own (wall time and
// peak resident memory of that process), then the same task is run once more inside
// this process through run_program, which counts the residual evaluations. The floor
// is (residual evaluations) x 10 x (one std::pow(10.0, e)), the cost of one power of
// ten measured here over the exponents the model produces. Last, the run's records
// and charts are written once more from the state the run ended with, which times
// the record writing and the chart rendering on their own.
//
// Usage: bench_run [example] [large] [--reps N] [--threads N] [--pow-around]   (both tasks
// when none is named; --threads is handed to the program, default 1; --pow-around times the
// power just before and after each run instead of on a thread beside it, for runs pinned
// with taskset to the processors they use)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chart/outbmp1.h"
#include "exponents.h"
#include "model/components.h"
#include "model/conversions.h"
#include "run/interval_records.h"
#include "run/run.h"
#include "task/run_state.h"
#include "tasks.h"

namespace batchrect::bench {
namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0) {
  return std::chrono::duration<double>(clock_type::now() - t0).count();
}

struct ProcessFigures {
  double wall = 0.0;     // s
  long max_rss_kib = 0;  // peak resident set of the process
};

// The program as a process of its own, its console into console.txt.
ProcessFigures run_process(const std::string& folder, int threads) {
  const clock_type::time_point t0 = clock_type::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int fd = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    dup2(fd, 1);
    dup2(fd, 2);
    char exe[] = BATCHRECT_EXE;
    char option[] = "--threads";
    std::string count = std::to_string(threads);
    char arg[] = "task06.txt";
    char* argv[] = {exe, option, count.data(), arg, nullptr};
    execv(exe, argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  ProcessFigures f;
  f.wall = seconds_since(t0);
  f.max_rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the program failed in %s\n", folder.c_str());
    std::exit(1);
  }
  return f;
}

// The same run inside this process, its console into console.txt. The run is left
// in `run` for the replay of its records and charts.
double run_in_process(const std::string& folder, Run& run, int threads) {
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  std::fflush(stdout);
  const int saved = dup(1);
  const int fd = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(fd, 1);
  close(fd);
  Options options;
  options.has_task = true;
  options.task = "task06.txt";
  options.threads = threads;
  const clock_type::time_point t0 = clock_type::now();
  run_program(run, options);
  const double wall = seconds_since(t0);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  fs::current_path(back);
  return wall;
}

// The records of `intervals` output intervals and `charts` charts, written by the time
// loop's and the end of a calculation's own routines from the final state, into files of
// their own.
double replay_records_and_charts(Run& run, const std::string& folder, long intervals, int charts) {
  run.console.open_replace(folder + "/replay_console.txt");
  run.report.open_replace(folder + "/replay_rep.txt");
  Calculation& c = run.calc;
  const Column& col = run.column;
  const int MTAR = run.MTAR;

  const clock_type::time_point t0 = clock_type::now();
  for (long k = 0; k < intervals; ++k) {
    AZPCONC(c.Y, c.CONC, AZPC, NKOMP, MTAR, KBASE);
    write_interval_records(run, col.LKUB, col.LD);
  }
  run.console.flush();
  run.report.flush();
  for (int n = 0; n < charts; ++n) {
    OUTBMP1(run.HEAD, run.PAL, run.ROW, folder + "/replay.bmp", run.MDAT, run.NPT, run.ICOL, run.console,
            run.report);
  }
  run.console.close();
  run.report.close();
  return seconds_since(t0);
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The power's cost around a run: the least of a few timed passes just before it and just
// after it, on the processors the run is pinned to, averaged. Nothing runs beside the
// program, so on a single processor the run and the power share it in turn.
double pow_around(double before) { return 0.5 * (before + pow10_nanoseconds()); }

void bench_task(const Task& task, int reps, int threads, bool around) {
  const std::string folder =
      (fs::temp_directory_path() / ("batchrect_bench_" + std::to_string(getpid()) + "_" + task.name)).string();
  fs::remove_all(folder);
  write_task(task, folder);
  PowSampler sampler;

  // In this process first: the count of residual evaluations.
  auto run = std::make_unique<Run>();
  double inproc_pow = 0.0;
  double inproc = 0.0;
  if (around) {
    const double before = pow10_nanoseconds();
    inproc = run_in_process(folder, *run, threads);
    inproc_pow = pow_around(before);
  } else {
    sampler.start();
    inproc = run_in_process(folder, *run, threads);
    inproc_pow = sampler.stop();
  }
  const unsigned long long nres = run->column.NRES;
  const double powers = static_cast<double>(nres) * 10.0;

  // The program as a process, with the power of ten timed alongside each run.
  std::vector<double> walls, ratios, pows;
  long max_rss_kib = 0;
  for (int r = 0; r < reps; ++r) {
    double pow_ns = 0.0;
    ProcessFigures f;
    if (around) {
      const double before = pow10_nanoseconds();
      f = run_process(folder, threads);
      pow_ns = pow_around(before);
    } else {
      sampler.start();
      f = run_process(folder, threads);
      pow_ns = sampler.stop();
    }
    walls.push_back(f.wall);
    pows.push_back(pow_ns);
    ratios.push_back(f.wall / (powers * pow_ns * 1e-9));
    max_rss_kib = std::max(max_rss_kib, f.max_rss_kib);
  }
  const double wall = median_of(walls);
  const double pow_ns = median_of(pows);
  const double replay = replay_records_and_charts(*run, folder, task.intervals, task.charts);

  std::printf("task %s: %d stages, %ld intervals, %d charts, --threads %d\n", task.name.c_str(), run->MTAR,
              task.intervals, task.charts, threads);
  std::printf("  wall time            %10.3f s    median of %d runs of the program (least %.3f s)\n", wall, reps,
              *std::min_element(walls.begin(), walls.end()));
  std::printf("  peak resident memory %10.2f MiB\n", max_rss_kib / 1024.0);
  std::printf("  residual evaluations %10llu\n", nres);
  std::printf("  std::pow(10.0, e)    %10.2f ns   timed %s\n", pow_ns,
              around ? "just before and after each run" : "alongside the runs");
  std::printf("  floor                %10.3f s    residual evaluations x 10 x one power\n", powers * pow_ns * 1e-9);
  std::printf("  ratio to the floor   %10.3f      median over the runs\n", median_of(ratios));
  std::printf("  in this process      %10.3f s    ratio %.3f\n", inproc, inproc / (powers * inproc_pow * 1e-9));
  std::printf("  records and charts   %10.3f s    %.2f %% of the run\n", replay, 100.0 * replay / wall);
  std::fflush(stdout);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace batchrect::bench

int main(int argc, char** argv) {
  using namespace batchrect::bench;
  bool example = false, large = false;
  int reps = 0;
  int threads = 1;
  bool around = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "example") == 0) example = true;
    else if (std::strcmp(argv[i], "large") == 0) large = true;
    else if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) reps = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) threads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--pow-around") == 0) around = true;
    else {
      std::fprintf(stderr, "usage: bench_run [example] [large] [--reps N] [--threads N] [--pow-around]\n");
      return 2;
    }
  }
  if (!example && !large) example = large = true;
  std::printf("std::pow(10.0, e) on a quiet core: %.2f ns\n", pow10_nanoseconds());
  if (threads < 1) threads = 1;
  if (example) bench_task(example_task(), reps > 0 ? reps : 21, threads, around);
  if (large) bench_task(large_task(), reps > 0 ? reps : 1, threads, around);
  return 0;
}
