// Once a calculation's time loop has started, nothing is taken from the heap: every
// record, integration step and chart point works in storage the run already holds.
// This test program replaces malloc and its kin with counting versions, so every
// allocation is seen: operator new, the C library's own (stdio buffers, say) and ours.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart/bitmap.h"
#include "chart/palette.h"
#include "model/fast/stage_team.h"
#include "run/end_of_calculation.h"
#include "run/initial_state.h"
#include "run/task_file.h"
#include "run/time_loop.h"
#include "run_fixture.h"
#include "task/run_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define BATCHRECT_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define BATCHRECT_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace {
std::atomic<long> g_allocations{0};
}

#ifndef BATCHRECT_SANITIZED_ALLOCATOR
// The C library's allocator under its own names; the replacements count and forward.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  ++g_allocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
  ++g_allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
  ++g_allocations;
  return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace batchrect {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs every calculation of the task in the folder through the run's phases, as the
// program does with --threads `threads`, and returns the allocations made inside each
// time loop (by any thread).
std::vector<long> allocations_in_time_loops(const fs::path& folder, int threads = 1) {
  const fs::path back = fs::current_path();
  fs::current_path(folder);
  auto run = std::make_unique<Run>();
  run->console.open_replace("console.txt");
  run->csv.open_replace("run.csv");  // --csv: a row per interval record as well
  run->profile.open_replace("profile.csv");  // --profile: a row per stage and record
  PALIT(run->PAL);
  init_head(run->HEAD);
  for (std::int16_t& c : run->ICOL) c = 255;
  run->task.open_existing("task06.txt");
  read_task_header(*run);
  const StageTeamScope stage_team(run->column, threads, run->MTAR);

  std::vector<long> counts;
  counts.reserve(run->NCALC);
  for (int ICALC = 1; ICALC <= run->NCALC; ++ICALC) {
    read_calculation_block(*run, ICALC);
    load_initial_state(*run);
    const long before = g_allocations.load();
    run_time_loop(*run);
    counts.push_back(g_allocations.load() - before);
    finish_calculation(*run);
  }
  run.reset();
  fs::current_path(back);
  return counts;
}

TEST(TimeLoop, TakesNothingFromTheHeap) {
#ifdef BATCHRECT_SANITIZED_ALLOCATOR
  GTEST_SKIP() << "a sanitizer owns the allocator here";
#endif
  // The counter sees allocations at all.
  const long start = g_allocations.load();
  void* volatile probe = ::operator new(16);
  ::operator delete(probe);
  ASSERT_EQ(g_allocations.load(), start + 1);

  // A fresh start charted from the receiver, then a continuation with other flows that
  // charts the top tray's vapour and restarts the integrator at time 0.
  const testing::ScratchFolder scratch("batchrect-no-allocation");
  const fs::path folder = scratch.path();
  write_text(folder / "conc1.txt", testing::kCharge);
  write_text(folder / "task06.txt",
             "5 12.0 2 10 F\n"
             "60.0 20 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" + testing::kComponents +
             "40.0 30 F\n50.0 40.0 T\ncut1.txt cut2.txt rep.txt cut2.bmp\n" + testing::kComponents);

  const std::vector<long> counts = allocations_in_time_loops(folder);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], 0) << "first calculation";
  EXPECT_EQ(counts[1], 0) << "continuation";
  // The run went through to its end: the continuation's output and the chart exist.
  EXPECT_TRUE(fs::exists(folder / "cut2.txt"));
  EXPECT_TRUE(fs::exists(folder / "cut2.bmp"));
  // The table holds its header, 20 + 30 interval rows and two final states.
  std::ifstream table(folder / "run.csv");
  std::string line;
  int rows = 0;
  while (std::getline(table, line)) ++rows;
  EXPECT_EQ(rows, 1 + 20 + 1 + 30 + 1);
  std::ifstream profile(folder / "profile.csv");
  rows = 0;
  while (std::getline(profile, line)) ++rows;
  EXPECT_EQ(rows, 1 + (20 + 1 + 30 + 1) * 5);
}

// The same with the stage searches of a tall column shared out over four threads: the
// threads are started before the time loops, and neither they nor the hand-over of each
// evaluation take anything from the heap.
TEST(TimeLoop, TakesNothingFromTheHeapWithThreads) {
#ifdef BATCHRECT_SANITIZED_ALLOCATOR
  GTEST_SKIP() << "a sanitizer owns the allocator here";
#endif
  ASSERT_GT(stage_threads(4, 60), 1);
  const testing::ScratchFolder scratch("batchrect-no-allocation-threads");
  const fs::path folder = scratch.path();
  write_text(folder / "conc1.txt", testing::kCharge);
  write_text(folder / "task06.txt",
             "58 12.0 2 10 F\n"
             "60.0 6 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" + testing::kComponents +
             "40.0 4 F\n50.0 40.0 T\ncut1.txt cut2.txt rep.txt cut2.bmp\n" + testing::kComponents);

  const std::vector<long> counts = allocations_in_time_loops(folder, 4);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0], 0) << "first calculation";
  EXPECT_EQ(counts[1], 0) << "continuation";
  EXPECT_TRUE(fs::exists(folder / "cut2.txt"));
}

}  // namespace
}  // namespace batchrect
