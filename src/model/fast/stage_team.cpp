// The threads of the stage searches and their hand-over.
#include "model/fast/stage_team.h"

#include "model/durekt02.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <climits>

#ifndef BATCHRECT_TEAM_SPIN
#define BATCHRECT_TEAM_SPIN 2000
#endif

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace batchrect {

namespace {

// Stages a thread needs for its share to outweigh the hand-over: the searches of a stage
// take about half a microsecond per evaluation, handing a share over and collecting it
// about one, and a helper the system does not run at once holds up the whole evaluation.
// A Merson step over a team (bench/team_curve.py --micro, least of 5, a shared host):
// 12 stages a thread gain 1.15 to 1.66 times on 2 threads (24 stages) and 2.1 to 2.4 on
// 4 (48 stages); fewer a thread gain less and less surely, and whole runs less again
// (their records, charts and start-up are the caller's alone). So a thread for every 12
// stages.
constexpr int MIN_STAGES_PER_THREAD = 12;

// An evaluation is cut into about BLOCKS_PER_THREAD blocks of consecutive stages per
// thread, of at least MIN_BLOCK_STAGES stages each (the last block may have fewer): few
// enough that claiming them costs little, enough that a thread that starts late or runs
// slow leaves little to wait for. Where the searches run in eight vector lanes, two
// blocks of lanes side by side, a block of fewer than sixteen stages leaves lanes idle:
// whole runs (bench/team_curve.py --cpus 2-5 --rounds 4, two sessions) gained most with
// at least 16 stages a block, against 3, 8 and 24 (24 stages on 2 threads 1.27-1.42
// times against 0.89-0.97 with 3; 64 stages on 4 threads 2.12-2.56 against 1.40-1.78).
// Variants are built with -DBATCHRECT_TEAM_BLOCKS=B and -DBATCHRECT_TEAM_MIN_BLOCK=S.
#ifndef BATCHRECT_TEAM_BLOCKS
#define BATCHRECT_TEAM_BLOCKS 3
#endif
#ifndef BATCHRECT_TEAM_MIN_BLOCK
#define BATCHRECT_TEAM_MIN_BLOCK 16
#endif
constexpr int BLOCKS_PER_THREAD = BATCHRECT_TEAM_BLOCKS;
constexpr int MIN_BLOCK_STAGES = BATCHRECT_TEAM_MIN_BLOCK;
// Blocks are whole octets of stages, the eight lanes the searches fill at a time: a block of
// 17 stages would search its last stage in an octet of its own.
constexpr int LANE_STAGES = 8;
static_assert(BLOCKS_PER_THREAD >= 1 && MIN_BLOCK_STAGES >= 1, "a block holds at least one stage");
// The most blocks of a column: the stages a task may name (one more than the model
// holds, which the task's check refuses) in whole blocks.
constexpr int MAX_BLOCKS = (MAXTAR + 1 + MIN_BLOCK_STAGES - 1) / MIN_BLOCK_STAGES;

// How many pauses a helper spins for the next evaluation before it goes to sleep: long
// enough to bridge the integrator's own work between two evaluations of a step, short
// enough that a helper does not burn a core while the caller writes records or a
// helper's blocks are all taken.
constexpr int SPIN_PAUSES = BATCHRECT_TEAM_SPIN;

inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the kernel waits on the atomic's own word");

// Sleeps while *word holds `expected` (it may also return early, for no reason).
inline void wait_while(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected,
          nullptr, nullptr, 0);
#else
  if (word.load() == expected) std::this_thread::yield();
#endif
}

inline void wake_all(std::atomic<std::uint32_t>& word) {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX,
          nullptr, nullptr, 0);
#else
  (void)word;
#endif
}

}  // namespace

int stage_threads(int asked, int MTAR) {
  int n = asked < MTAR / MIN_STAGES_PER_THREAD ? asked : MTAR / MIN_STAGES_PER_THREAD;
  if (n > MAXTHREADS) n = MAXTHREADS;
  return n < 1 ? 1 : n;
}

StageTeam::StageTeam(int threads) : threads_(threads < 1 ? 1 : threads) {
  blocks_ = new Block[MAX_BLOCKS];
  shares_ = new Share[threads_];
  helpers_ = new std::thread[threads_ - 1];
  // The helpers take no signals: those go to the thread that runs the program.
  sigset_t all, saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  for (int p = 1; p < threads_; ++p) helpers_[p - 1] = std::thread(&StageTeam::helper_loop, this, p);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

namespace {
constexpr std::uint64_t evaluation_of(std::uint64_t ticket) { return ticket >> 32; }
constexpr int count_of(std::uint64_t ticket) { return static_cast<int>((ticket >> 16) & 0xffff); }
constexpr int next_of(std::uint64_t ticket) { return static_cast<int>(ticket & 0xffff); }
inline std::uint32_t evaluation_now(const std::atomic<std::uint64_t>& ticket) {
  return static_cast<std::uint32_t>(evaluation_of(ticket.load(std::memory_order_acquire)));
}
}  // namespace

StageTeam::~StageTeam() {
  stop_.store(true);
  const std::uint64_t evaluation = (evaluation_of(ticket_.load()) + 1) & 0xffffffffu;
  ticket_.store(evaluation << 32);
  posted_.store(static_cast<std::uint32_t>(evaluation));
  wake_all(posted_);
  for (int p = 1; p < threads_; ++p) helpers_[p - 1].join();
  delete[] helpers_;
  delete[] shares_;
  delete[] blocks_;
}

// A claim succeeds only while the share still names this evaluation and has a block
// left; a successful claim sees everything published with the share.
void StageTeam::claim_blocks(std::uint32_t evaluation, int self) {
  int done = 0;  // counted once at the end, so the threads share that word once each
  for (int k = 0; k < threads_; ++k) {
    const int owner = self + k < threads_ ? self + k : self + k - threads_;
    std::atomic<std::uint64_t>& share = shares_[owner].word;
    std::uint64_t word = share.load(std::memory_order_acquire);
    for (;;) {
      if (evaluation_of(word) != evaluation || next_of(word) >= count_of(word)) break;
      if (!share.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
        continue;  // word now holds the current value
      }
      search_block(next_of(word));
      ++done;
      word = share.load(std::memory_order_acquire);
    }
  }
  if (done > 0) blocks_done_.fetch_add(done, std::memory_order_acq_rel);
}

void StageTeam::search_block(int b) {
  const int first = block_begin(b);
  const int end = block_begin(b + 1);
  if (form_ != nullptr) (*form_)(first * NKOMP, end * NKOMP);
  blocks_[b].tally = StageTally();
  search_stages(X_, *col_, first, end, blocks_[b].tally);
  if (F_ != nullptr) {
    // Stage j needs the vapour of stage j - 1 and the liquid of stage j + 1.
    const int low = first == 0 ? 0 : first + 1;
    const int high = form_ != nullptr && end < col_->MTAR ? end - 1 : end;
    if (low < high) column_slopes_of_stages(*T_, X_, F_, *col_, low, high);
  }
}

void StageTeam::helper_loop(int self) {
  std::uint32_t seen = 0;
  for (;;) {
    // Spin for the next evaluation, then sleep until it is posted.
    std::uint32_t now = evaluation_now(ticket_);
    for (int k = 0; now == seen && k < SPIN_PAUSES; ++k) {
      spin_pause();
      now = evaluation_now(ticket_);
    }
    if (now == seen) {
      // Counted before the word is read (both sequentially consistent), so a caller that
      // posts after this read sees the count and wakes this helper.
      sleepers_.fetch_add(1);
      while (posted_.load() == seen) wait_while(posted_, seen);
      sleepers_.fetch_sub(1);
      now = evaluation_now(ticket_);
    }
    seen = now;
    if (stop_.load()) return;
    claim_blocks(now, self);
  }
}

int StageTeam::block_begin(int b) const {
  const int first = b * block_stages_;
  return first < col_->MTAR ? first : col_->MTAR;
}

int StageTeam::run_evaluation() {
  const int MTAR = col_->MTAR;
  block_stages_ = (MTAR + BLOCKS_PER_THREAD * threads_ - 1) / (BLOCKS_PER_THREAD * threads_);
  if (block_stages_ < MIN_BLOCK_STAGES) block_stages_ = MIN_BLOCK_STAGES;
  block_stages_ = (block_stages_ + LANE_STAGES - 1) / LANE_STAGES * LANE_STAGES;
  const int block_count = (MTAR + block_stages_ - 1) / block_stages_;
  blocks_done_.store(0, std::memory_order_relaxed);
  const std::uint64_t evaluation = (evaluation_of(ticket_.load()) + 1) & 0xffffffffu;
  for (int p = 0; p < threads_; ++p) {
    const std::uint64_t first = static_cast<std::uint64_t>(p * block_count / threads_);
    const std::uint64_t end = static_cast<std::uint64_t>((p + 1) * block_count / threads_);
    shares_[p].word.store(evaluation << 32 | end << 16 | first, std::memory_order_release);
  }
  ticket_.store(evaluation << 32 | static_cast<std::uint64_t>(block_count) << 16,
                std::memory_order_release);
  // Sequentially consistent, against the sleepers' count.
  posted_.store(static_cast<std::uint32_t>(evaluation));
  if (sleepers_.load() > 0) wake_all(posted_);
  claim_blocks(static_cast<std::uint32_t>(evaluation), 0);
  while (blocks_done_.load(std::memory_order_acquire) != block_count) spin_pause();

  std::uint64_t evaluations = 0;
  for (int b = 0; b < block_count; ++b) evaluations += blocks_[b].tally.evaluations;
  if (block_count > 0) col_->SUMP = blocks_[block_count - 1].tally.last_sump;
  col_->NRES += evaluations;
  return block_count;
}

void StageTeam::search(const double* X, Column& col) {
  X_ = X;
  col_ = &col;
  T_ = nullptr;
  F_ = nullptr;
  form_ = nullptr;
  run_evaluation();
}

void StageTeam::evaluate(const double& T, const ElementWise* form, const double* X, double* F,
                         Column& col) {
  X_ = X;
  col_ = &col;
  T_ = &T;
  F_ = F;
  form_ = form;
  const int block_count = run_evaluation();
  // The stages left at the blocks' edges, now that every block is searched and formed.
  for (int b = 0; b < block_count; ++b) {
    const int first = block_begin(b);
    const int end = block_begin(b + 1);
    if (b > 0) column_slopes_of_stages(T, X, F, col, first, first + 1);
    if (form != nullptr && end < col.MTAR && (b == 0 || end - 1 > first)) {
      column_slopes_of_stages(T, X, F, col, end - 1, end);
    }
  }
}

namespace {
// The processors this process may run on (taskset, a container's share): a helper beyond
// them waits for a processor while the others wait for its blocks at every evaluation.
int usable_processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n >= 1) return n;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n >= 1 && n <= static_cast<unsigned>(MAXTHREADS) ? static_cast<int>(n) : MAXTHREADS;
}
}  // namespace

StageTeamScope::StageTeamScope(Column& col, int asked, int MTAR) : col_(col) {
  int n = stage_threads(asked, MTAR);
  const int usable = usable_processors();
  if (n > usable) n = usable;
  if (n > 1) {
    team_ = new StageTeam(n);
    col_.team = team_;
  }
}

StageTeamScope::~StageTeamScope() {
  if (team_ != nullptr) {
    col_.team = nullptr;
    delete team_;
  }
}

}  // namespace batchrect
