// The stiff integrator on CVODE.
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "guard/work_limit.h"
#include "stiff/column_jacobian.h"
#include "stiff/cvode_block_solver.h"
#include "stiff/smooth_column_rhs.h"
#include "stiff/stiff_integrator.h"
#include "stiff/stop_condition.h"
#include "task/run_errors.h"
#include "task/run_state.h"

namespace batchrect {

namespace {

using textio::Value;

// One object serves a series of calculations: begin builds the CVODE objects for one, advance is
// called for each interval, and end prints the counters and frees them. The SUNDIALS context and
// the parsed stop conditions last as long as the object. CVODE holds a pointer to the object as
// its user data, so it must stay at its address between begin and end.
class CvodeIntegrator : public IntervalIntegrator {
 public:
  explicit CvodeIntegrator(const Options& options)
      : rtol_(options.rtol), atol_(options.atol), eq_(std::make_unique<SmoothEquilibrium>()) {
    for (const std::string& text : options.stop_when) {
      StopCondition c;
      std::string error;
      if (parse_stop_condition(text, c, error)) conditions_.push_back(c);
    }
    // The null argument means that there is no MPI communicator. Every other SUNDIALS object is
    // created in this context.
    SUNContext_Create(nullptr, &ctx_);
  }
  ~CvodeIntegrator() override {
    // The CVODE objects refer to the context, so they go first.
    release();
    SUNContext_Free(&ctx_);
  }

  void begin(Run& run) override;
  bool advance(Run& run, double interval_end) override;
  void end(Run& run) override;

 private:
  static int rhs_fn(realtype t, N_Vector y, N_Vector ydot, void* self);
  static int jac_fn(realtype t, N_Vector y, N_Vector fy, SUNMatrix J, void* self, N_Vector, N_Vector,
                    N_Vector);
  static int root_fn(realtype t, N_Vector y, realtype* g, void* self);
  static void error_fn(int code, const char* module, const char* function, char* message, void* self);

  void release();
  [[noreturn]] void fail(Run& run, int flag);

  double rtol_, atol_;
  double final_time_ = 0.0;  // the end of the calculation's last interval
  std::vector<StopCondition> conditions_;
  // These point into conditions_, which is not changed after the constructor. Their order is also
  // the order of CVODE's root functions.
  std::vector<const StopCondition*> active_;  // those of the current calculation
  // Shared by the column equations, the Jacobian and the stop conditions; each refills it for its
  // own state before using it.
  std::unique_ptr<SmoothEquilibrium> eq_;
  std::optional<SmoothColumnRhs> equations_;
  std::optional<WorkLimitedRhs> rhs_;
  Run* run_ = nullptr;
  std::exception_ptr thrown_;  // what a callback threw, to be thrown again outside CVODE
  std::string message_;        // CVODE's last error message

  SUNContext ctx_ = nullptr;
  N_Vector y_ = nullptr;
  SUNMatrix A_ = nullptr;
  SUNLinearSolver LS_ = nullptr;
  void* mem_ = nullptr;
};

void CvodeIntegrator::release() {
  // The integrator goes first because it refers to the solver, the matrix and the vector. The
  // pointers are cleared afterwards, so a second call does nothing.
  if (mem_ != nullptr) CVodeFree(&mem_);
  if (LS_ != nullptr) SUNLinSolFree(LS_);
  if (A_ != nullptr) SUNMatDestroy(A_);
  if (y_ != nullptr) N_VDestroy(y_);
  mem_ = nullptr;
  LS_ = nullptr;
  A_ = nullptr;
  y_ = nullptr;
}

void CvodeIntegrator::begin(Run& run) {
  // A calculation that ended in an exception may have left its objects behind.
  release();
  run_ = &run;
  thrown_ = nullptr;
  message_.clear();
  Calculation& c = run.calc;
  Column& col = run.column;
  // The length must match the MTAR blocks of NKOMP unknowns that the matrix and its solver work
  // with.
  const sunindextype N = run.MTAR * NKOMP;
  equations_.emplace(col, *eq_);
  rhs_.emplace(*equations_, run, kMaxStageEvaluations);
  // The integrator works in the calculation's own state: its results land in Y.
  y_ = N_VMake_Serial(N, c.Y, ctx_);
  mem_ = CVodeCreate(CV_BDF, ctx_);
  A_ = make_column_matrix(run.MTAR, ctx_);
  LS_ = make_block_solver(run.MTAR, ctx_);
  // From here each call runs only if the one before succeeded, so the first failure is the one
  // reported at the end. The Jacobian function comes after the linear solver because CVODE refuses
  // it without one.
  int flag = CVodeInit(mem_, rhs_fn, c.TCUR, y_);
  if (flag == CV_SUCCESS) flag = CVodeSetUserData(mem_, this);
  if (flag == CV_SUCCESS) flag = CVodeSetErrHandlerFn(mem_, error_fn, this);
  if (flag == CV_SUCCESS) flag = CVodeSStolerances(mem_, rtol_, atol_);
  if (flag == CV_SUCCESS) flag = CVodeSetLinearSolver(mem_, LS_, A_);
  if (flag == CV_SUCCESS) flag = CVodeSetJacFn(mem_, jac_fn);
  // The work limit of the column equations bounds the steps instead.
  if (flag == CV_SUCCESS) flag = CVodeSetMaxNumSteps(mem_, -1);
  // With TCUR = 0, HSTEP = 0.5 and NSTEP = 10 this gives 5.
  final_time_ = c.TCUR + c.HSTEP * c.NSTEP;
  active_.clear();
  for (const StopCondition& s : conditions_) {
    // A condition with calculation 0 applies to every calculation.
    if (s.calculation == 0 || s.calculation == c.ICALC) active_.push_back(&s);
  }
  if (flag == CV_SUCCESS && !active_.empty()) {
    flag = CVodeRootInit(mem_, static_cast<int>(active_.size()), root_fn);
    std::vector<int> direction;
    // With 1 CVODE reports only crossings from negative to positive, with -1 only the opposite
    // ones.
    for (const StopCondition* s : active_) direction.push_back(s->rising ? 1 : -1);
    // CVODE copies the directions, so the local vector may go out of scope.
    if (flag == CV_SUCCESS) flag = CVodeSetRootDirection(mem_, direction.data());
  }
  if (flag != CV_SUCCESS) fail(run, flag);
}

// Returns true when interval_end was reached and false when a stop condition ended the calculation
// earlier. The stop time is never set before interval_end, so a final_time_ that rounding left
// slightly short cannot cut the last interval.
bool CvodeIntegrator::advance(Run& run, double interval_end) {
  Calculation& c = run.calc;
  // The steps run on through the interval ends, whose states come from the integrator's
  // interpolant, but never past the calculation's end: beyond it the cube may have run dry.
  CVodeSetStopTime(mem_, std::max(interval_end, final_time_));
  realtype t = c.TCUR;
  // CV_NORMAL steps until interval_end is reached or passed and interpolates the state there. y_
  // wraps c.Y, so the result is already in place.
  const int flag = CVode(mem_, interval_end, y_, &t, CV_NORMAL);
  // This comes before the test of the flag: a throwing callback also makes CVODE return a negative
  // flag, and the original exception would be lost behind a general failure.
  if (thrown_) std::rethrow_exception(thrown_);
  if (flag < 0) fail(run, flag);
  // Without a root the time is set to interval_end itself, so it follows the caller's interval
  // grid exactly.
  c.TCUR = flag == CV_ROOT_RETURN ? t : interval_end;
  // The last callback may have left the boiling points and vapour of a trial state or another
  // time, so they are computed again for the state returned.
  smooth_equilibrium(c.Y, run.column, *eq_);
  if (flag != CV_ROOT_RETURN) return true;

  std::vector<int> found(active_.size());
  CVodeGetRootInfo(mem_, found.data());
  for (std::size_t i = 0; i < active_.size(); ++i) {
    // CVODE marks each function that crossed zero with 1 or -1. If several crossed together, only
    // the first in the order of active_ is printed.
    if (found[i] != 0) {
      std::fprintf(stderr, "batchrect: calculation %d ended after %.17g min (process time %.9g min): %s\n",
                   c.ICALC, c.TCUR, static_cast<double>(c.TPROC) + c.TCUR, active_[i]->text.c_str());
      break;
    }
  }
  return false;
}

void CvodeIntegrator::end(Run& run) {
  // The counters belong to CVODE's memory, so they must be read before release.
  if (run.stats && mem_ != nullptr) {
    long steps = 0, evaluations = 0, jacobians = 0, error_fails = 0, convergence_fails = 0, roots = 0;
    long setups = 0;
    CVodeGetNumSteps(mem_, &steps);
    CVodeGetNumLinSolvSetups(mem_, &setups);
    CVodeGetNumRhsEvals(mem_, &evaluations);
    CVodeGetNumJacEvals(mem_, &jacobians);
    CVodeGetNumErrTestFails(mem_, &error_fails);
    CVodeGetNumNonlinSolvConvFails(mem_, &convergence_fails);
    CVodeGetNumGEvals(mem_, &roots);
    std::fprintf(stderr, "batchrect: calculation %d, stiff integrator: %ld steps, %ld evaluations of the "
                 "column equations, %ld Jacobians, %ld factorisations, %ld error test failures, %ld convergence "
                 "failures, %ld evaluations of the end conditions\n", run.calc.ICALC, steps, evaluations,
                 jacobians, setups, error_fails, convergence_fails, roots);
  }
  release();
}

void CvodeIntegrator::fail(Run& run, int flag) {
  realtype t = run.calc.TCUR;
  // CVODE's internal time may lie beyond TCUR, which is used when there is no integrator to ask.
  if (mem_ != nullptr) CVodeGetCurrentTime(mem_, &t);
  const double reached = static_cast<double>(run.calc.TPROC) + t;
  std::fprintf(stderr, "batchrect: the stiff integrator failed at %.9g min (CVODE %s)%s%s\n", reached,
               CVodeGetReturnFlagName(flag), message_.empty() ? "" : ": ", message_.c_str());
  // Every CVODE failure ends the run with this one error and the process time reached; the line on
  // stderr carries the CVODE flag and message.
  stop_with(run, RunError::StateNotANumber, {Value::R8(reached)});
}

// Callbacks: nothing may be thrown through CVODE, so what the equations throw (a stop on
// request, the work limit) is kept and thrown again once CVODE has returned.
int CvodeIntegrator::rhs_fn(realtype t, N_Vector y, N_Vector ydot, void* self) {
  auto& me = *static_cast<CvodeIntegrator*>(self);
  try {
    (*me.rhs_)(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot));
    return 0;
  } catch (...) {
    me.thrown_ = std::current_exception();
    // A negative value is unrecoverable for CVODE, so it returns at once; a positive one would
    // make it retry with a smaller step.
    return -1;
  }
}

int CvodeIntegrator::jac_fn(realtype t, N_Vector y, N_Vector, SUNMatrix A, void* self, N_Vector, N_Vector,
                            N_Vector) {
  auto& me = *static_cast<CvodeIntegrator*>(self);
  const double* Y = N_VGetArrayPointer(y);
  // column_jacobian reads the pressures and slopes from eq_, which may still belong to another
  // state, so they are computed for this Y first.
  smooth_equilibrium(Y, me.run_->column, *me.eq_);
  column_jacobian(t, Y, me.run_->column, *me.eq_, column_matrix_blocks(A));
  return 0;
}

int CvodeIntegrator::root_fn(realtype t, N_Vector y, realtype* g, void* self) {
  auto& me = *static_cast<CvodeIntegrator*>(self);
  const double* Y = N_VGetArrayPointer(y);
  Column& col = me.run_->column;
  // CVODE also evaluates the conditions at interpolated states while it locates a root, so the
  // column's boiling points and vapour are brought in line with Y before each evaluation.
  smooth_equilibrium(Y, col, *me.eq_);
  for (std::size_t i = 0; i < me.active_.size(); ++i) g[i] = stop_distance(*me.active_[i], t, Y, col);
  return 0;
}

void CvodeIntegrator::error_fn(int code, const char*, const char*, char* message, void* self) {
  // Warnings have positive codes and are dropped. The text is copied into the string because
  // CVODE's buffer does not outlast the call.
  if (code < 0) static_cast<CvodeIntegrator*>(self)->message_ = message;
}

}  // namespace

bool stiff_integrator_available() { return true; }

std::unique_ptr<IntervalIntegrator> make_stiff_integrator(const Options& options) {
  return std::make_unique<CvodeIntegrator>(options);
}

}  // namespace batchrect
