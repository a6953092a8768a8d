#pragma once
// Threads that share out the boiling-point searches of one evaluation of the column
// equations. The searches of different stages are independent, so the stages are cut
// into blocks of consecutive stages that the threads claim one after another, and the
// results are the same doubles whichever thread searches which block. A helper that the
// system does not run at the moment only leaves its blocks to the others. The thread that
// searched a block also computes the derivatives of its stages that need no other
// block's vapour, so the caller is left with one stage per block.
//
// The threads are started with the team, before any time loop. Between evaluations a
// helper spins for a bounded number of pauses (an evaluation of a tall column follows
// the previous one within microseconds), then sleeps in the kernel on the evaluation's
// number until the caller posts the next one; the caller wakes the sleepers only when
// there are any. Nothing in an evaluation takes memory from the heap.
#include <atomic>
#include <cstdint>
#include <thread>

#include "model/column.h"
#include "model/fast/stage_searches.h"
#include "solvers/rhs.h"

namespace batchrect {

inline constexpr int MAXTHREADS = 256;  // what --threads accepts

// The threads worth running for a column of MTAR stages when `asked` are allowed: every
// thread needs a block of stages long enough to outweigh the hand-over, so a short
// column gets one thread whatever is asked.
int stage_threads(int asked, int MTAR);

class StageTeam {
 public:
  // A team of `threads` threads in all: the caller's and threads - 1 helpers.
  explicit StageTeam(int threads);
  ~StageTeam();
  StageTeam(const StageTeam&) = delete;
  StageTeam& operator=(const StageTeam&) = delete;

  int threads() const { return threads_; }

  // The searches of stages 1..MTAR of col over the team, as RAVID02 makes them:
  // TBOIL, YVAP, SUMP (the last stage's last vapour sum) and NRES (every thread's
  // evaluations summed).
  void search(const double* X, Column& col);

  // The column equations as DUREKT02 makes them: the searches as above, and the
  // derivatives F at time T. The thread that searches a block of stages computes the
  // derivatives of all of them but the block's first, whose stage below may be another
  // thread's; the caller computes those once every block is done.
  // With `form`, the thread of a block first forms X over the block's elements (the
  // state's indices of its stages), and the caller also computes the derivatives of each
  // block's last stage, whose stage above may be formed elsewhere.
  void evaluate(const double& T, const ElementWise* form, const double* X, double* F, Column& col);

 private:
  struct alignas(64) Block {
    StageTally tally;
  };
  // The blocks of one thread's share that are left to claim: the evaluation's number
  // (high 32 bits), the end of the share (16 bits) and its next block (low 16 bits).
  struct alignas(64) Share {
    std::atomic<std::uint64_t> word{0};
  };
  void helper_loop(int self);
  // Searches blocks of evaluation `evaluation` until none is left: those of its own share
  // first, then those left in the others' shares.
  void claim_blocks(std::uint32_t evaluation, int self);
  // Forms, searches and differentiates block b of the evaluation posted.
  void search_block(int b);
  // Posts the evaluation of the job set in X_, col_, T_ and F_, takes blocks of it and
  // waits for the others; returns the number of blocks.
  int run_evaluation();
  // The first stage of block b (counting from 0); block b + 1 starts where b ends.
  int block_begin(int b) const;

  int threads_ = 1;
  std::thread* helpers_ = nullptr;
  Block* blocks_ = nullptr;  // room for the most blocks an evaluation is cut into
  Share* shares_ = nullptr;  // one per thread, the caller's first

  // The evaluation being shared out: constant while any of its blocks is searched.
  const double* X_ = nullptr;
  Column* col_ = nullptr;
  const double* T_ = nullptr;  // the time of the derivatives; none: searches alone
  double* F_ = nullptr;        // where the derivatives go
  int block_stages_ = 1;       // stages in a block (the last one may have fewer)
  const ElementWise* form_ = nullptr;  // what forms X before a block is searched; none: X is
                                       // formed already

  // The evaluation posted: its number (high 32 bits) and its count of blocks (16 bits).
  // Thread p's share is a run of consecutive blocks, the same every evaluation, so the
  // stages a thread forms, searches and differentiates stay in its cache from one
  // evaluation to the next. A claim names the evaluation it is for, so a helper that comes
  // late never takes a block of the next.
  alignas(64) std::atomic<std::uint64_t> ticket_{0};
  alignas(64) std::atomic<int> blocks_done_{0};
  std::atomic<bool> stop_{false};
  // The evaluation's number once more, as the 32-bit word the sleepers wait on, and how
  // many helpers are asleep or about to be.
  alignas(64) std::atomic<std::uint32_t> posted_{0};
  std::atomic<int> sleepers_{0};
};

// A team for a run's column when one is worth it, hung on the column for RAVID02 for as
// long as this object lives: the threads stage_threads gives, but no more than the
// processors the process may run on.
class StageTeamScope {
 public:
  StageTeamScope(Column& col, int asked, int MTAR);
  ~StageTeamScope();
  StageTeamScope(const StageTeamScope&) = delete;
  StageTeamScope& operator=(const StageTeamScope&) = delete;

 private:
  Column& col_;
  StageTeam* team_ = nullptr;
};

}  // namespace batchrect
