#include <cmath>

#include "solvers/d02paf_call.h"
#include "solvers/d02yaf.h"
#include "solvers/first_step.h"
#include "solvers/merson_error_test.h"

namespace batchrect {

namespace {

// Zero counts as positive.
double sgn(double v) { return v < 0.0 ? -1.0 : 1.0; }

// |a| with the sign of b.
double SIGN(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

void copy_column(double* to, const double* from, int N) {
  for (int i = 0; i < N; ++i) to[i] = from[i];
}

double max_abs(const double* v, int N) {
  double M = 0.0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(v[i]) > M) M = std::fabs(v[i]);
  }
  return M;
}

}  // namespace

void d02paf_loop(D02PAFCall& call) {
  double& X = call.X;
  const double& XFIN = call.XFIN;
  const int N = call.N;
  double* Y = call.Y;
  double* CTRL = call.CTRL;
  double* REQ = call.REQ;
  double* STEPC = call.STEPC;
  double* STATS = call.STATS;
  const double HMIN = STATS[12];
  const double HMAX = STATS[13];
  double& H = CTRL[5];  // the step to try next is always where the caller finds it
  bool& first = call.state.first_step_mark;
  int& s = call.s;

  // Ends of the call that leave the values at the start of the step in Y.
  auto restore_start_and_count = [&]() {
    copy_column(Y, call.col(4), N);
    STATS[8] += 1.0;
  };

  // Start.
  if (X == XFIN) {
    if (CTRL[0] == 2.0 && CTRL[5] == 0.0) {
      CTRL[0] = -17.0;
      return;
    }
    CTRL[4] = CTRL[5] = 0.0;
    CTRL[0] = 2.0;
    return;
  }
  bool landing = false;
  bool reduced = false;
  bool halved = false;
  double rho = 1.0;
  double Hn = 0.0;
  double phi = 0.0;
  int c = 0;
  // A first-step phase begun in a continuation or a quick re-entry may size a step that ends
  // at or past XFIN without being the landing step (HMAX is then the whole interval or more).
  bool watch_overrun = false;

  enum class Next { B, C, D, E, F, G, J, R };
  Next next = Next::B;
  bool in_progress = false;
  if (CTRL[0] != 0.0) {
    if (CTRL[0] == 1.0) H = CTRL[4];
    if (H != 0.0 && sgn(H) != sgn(XFIN - X)) H = 0.0;
    if (CTRL[0] >= 2.0 && std::fabs(H) >= HMIN) {
      if (s < 2) ++s;
      in_progress = true;
      next = Next::G;
    }
  }
  if (!in_progress) {
    watch_overrun = CTRL[0] >= 2.0;
    s = 0;
    first = true;
    if (H == 0.0) {
      CTRL[0] = 1.0;
      H = first_step_estimate(CTRL[1], X, XFIN, N, Y, call.W, call.LDW, call.TOL, call.pe);
    }
    copy_column(call.col(4), Y, N);
    copy_column(call.col(5), call.col(1), N);
    if (std::fabs(H) < HMIN) H = SIGN(HMIN, XFIN - X);
    if (std::fabs(H) > HMAX) H = SIGN(HMAX, H);
    halved = false;
    next = Next::B;
  }

  for (;;) {
    switch (next) {
      case Next::B: {
        D02YAF(X, H, N, Y, call.FCN, call.W, call.LDW, call.k);
        if (call.budget) REQ[0] -= 4.0;
        if (CTRL[1] == 3.0) {
          // Components with no floor must keep their sign.
          const double* w8 = call.col(8);
          const double* old = call.col(2);
          for (int i = 0; i < N; ++i) {
            if (w8[i] <= 0.0 && ((Y[i] >= 0.0) != (old[i] >= 0.0))) return;
          }
        }
        const ErrorTestResult t =
            merson_error_test(CTRL[1], N, Y, call.W, call.LDW, call.k, call.TOL, call.p);
        c = t.c;
        phi = t.phi;
        next = t.noise ? Next::C : Next::D;
        break;
      }

      case Next::C: {
        // The error estimates are rounding noise.
        phi = rho;
        if (first) {
          if (reduced) {
            if (halved) {
              restore_start_and_count();
              return;
            }
            halved = true;
            H = H / 2.0;
            reduced = true;
            next = Next::R;
            break;
          }
          if (std::fabs(H) != HMAX) {
            // A zero or NaN step would be grown tenfold for ever.
            if (H == 0.0 || std::isnan(H)) {
              copy_column(Y, call.col(2), N);
              return;
            }
            H = 10.0 * H;
            if (std::fabs(H) > HMAX) H = SIGN(HMAX, H);
            next = Next::R;
            break;
          }
          Hn = H;
          first = false;
          next = Next::E;
          break;
        }
        if (c == static_cast<int>(STATS[9] + 0.1) && !landing && std::fabs(H) != HMAX) {
          phi = STEPC[1];
        }
        next = Next::D;
        break;
      }

      case Next::D: {
        Hn = phi * H;
        if (!first) {
          next = Next::E;
          break;
        }
        if (call.budget && REQ[0] <= 0.0) {
          restore_start_and_count();
          return;
        }
        if (std::fabs(H) <= std::fabs(Hn)) {
          if (std::fabs(H) * STEPC[1] <= HMAX) {
            if (std::fabs(Hn) > HMAX) Hn = SIGN(HMAX, Hn);
            if (!reduced && std::fabs(H) * (STEPC[1] * STEPC[1]) <= std::fabs(Hn)) {
              H = Hn;
              next = Next::R;
              break;
            }
          }
          first = false;
          next = Next::E;
          break;
        }
        if (std::fabs(H) <= HMIN) {
          restore_start_and_count();
          return;
        }
        double t = H / STEPC[1];
        if (std::fabs(t) < std::fabs(Hn)) {
          first = false;
          next = Next::E;
          break;
        }
        t = 0.1 * t;
        if (std::fabs(t) > std::fabs(Hn)) Hn = t;
        H = Hn;
        if (std::fabs(H) < HMIN) H = SIGN(HMIN, XFIN - X);
        // A NaN error test (the solution overflowed) makes the step NaN, and a NaN step is
        // redone for ever unless a budget runs out: end as the small-step failure does.
        if (std::isnan(H) && !call.budget) {
          copy_column(Y, call.col(2), N);
          return;
        }
        reduced = true;
        next = Next::R;
        break;
      }

      case Next::R: {
        // Redo the first step from the values at X with the new size.
        copy_column(Y, call.col(2), N);
        STATS[8] += 1.0;
        copy_column(call.col(4), call.col(2), N);
        copy_column(call.col(5), call.col(3), N);
        next = Next::B;
        break;
      }

      case Next::E:
        next = (std::fabs(H) <= std::fabs(Hn)) ? Next::F : Next::J;
        break;

      case Next::F: {
        const double x_from = X;
        const double h_taken = H;
        STATS[4] = STATS[3];
        STATS[3] = X;
        X = X + H;
        STATS[9] = static_cast<double>(c);
        STATS[7] += 1.0;
        const bool reached_xfin =
            watch_overrun && !landing && (X - XFIN) * sgn(XFIN - x_from) >= 0.0;
        watch_overrun = false;

        if (call.no_step_accepted) {
          call.no_step_accepted = false;
          CTRL[4] = STATS[0] = STATS[1] = H;
        } else {
          if (std::fabs(STATS[0]) > std::fabs(H)) STATS[0] = H;
          if (std::fabs(STATS[1]) < std::fabs(H)) STATS[1] = H;
        }

        if (!(Hn == H && std::fabs(Hn) == HMAX)) {
          Hn = Hn * STEPC[2];
          if (landing || std::fabs(H) == HMAX) STATS[2] += 1.0;
          if (call.damping) {
            call.damping = false;
            Hn = (Hn + H) * 0.5;
          }
          if (landing) {
            // Return the larger of the step before the shortening and the new proposal.
            H = rho * H;
            if (std::fabs(Hn) > std::fabs(H)) H = Hn;
          } else {
            if (std::fabs(STEPC[1] * H) < std::fabs(Hn)) Hn = STEPC[1] * H;
            if (std::fabs(Hn) > HMAX) Hn = SIGN(HMAX, Hn);
            if (std::fabs(Hn) < HMIN) Hn = SIGN(HMIN, XFIN - X);
            H = Hn;
          }
        }

        const double M = max_abs(Y, N);
        if (M > STATS[5]) STATS[5] = M;
        if (M < STATS[6]) STATS[6] = M;

        call.FCN(X, Y, call.col(1));

        if (REQ[2] != 0.0) {
          const double* target = call.col(9);
          double* closest = call.col(10);
          for (int i = 0; i < N; ++i) {
            if (std::fabs(Y[i] - target[i]) < std::fabs(closest[i] - target[i])) closest[i] = Y[i];
          }
        }

        if (call.budget) {
          REQ[0] -= 1.0;
          if (REQ[0] <= 0.0) return;
        }

        if (landing) {
          CTRL[0] = 2.0;
          X = XFIN;
          return;
        }

        if (s < 0) {
          // The interrupt held since the first accepted step.
          if (s == -1) REQ[2] = 0.0;
          if (s == -2) REQ[1] = 0.0;
          if (s == -4) REQ[3] = 0.0;
          return;
        }

        int code = 0;
        if (REQ[2] != 0.0) {
          const double* target = call.col(9);
          const double* old = call.col(2);
          for (int i = 0; i < N; ++i) {
            if (Y[i] == target[i] || ((Y[i] >= target[i]) != (old[i] >= target[i]))) {
              code = 3;
              break;
            }
          }
        }
        if (code == 0 && REQ[1] != 0.0 && STATS[5] >= REQ[1]) code = 4;
        if (code == 0 && REQ[3] > 0.0) code = 5;
        if (code == 0 && REQ[3] < 0.0 &&
            !((REQ[4] >= X && XFIN >= X) || (REQ[4] < X && XFIN < X))) {
          code = 6;
        }
        if (code != 0) {
          CTRL[0] = static_cast<double>(code);
          if (s != 0) {
            if (code == 3) REQ[2] = 0.0;
            if (code == 4) REQ[1] = 0.0;
            if (code == 6) REQ[3] = 0.0;
            return;
          }
          // First accepted step of the integration: hold the interrupt for one step.
          s = 2 - code;
          next = Next::G;
          break;
        }
        // Nothing can end the call from here on its own: no budget runs, no interrupt fired
        // and none is held, and the next acceptance would find the same again.
        if (!call.budget) {
          // The first step sized in a continuation reached XFIN unmarked: the landing step
          // would have length 0 and the landing ratio divides by it, the step then turns NaN
          // and is rejected for ever. End the call as the landing it is.
          if (reached_xfin) {
            CTRL[0] = 2.0;
            X = XFIN;
            return;
          }
          // A step of length 0 was accepted and the next is 0 again (HMAX or HMIN is 0): the
          // integration cannot move. End as the small-step failure does, at this point.
          if (h_taken == 0.0 && H == 0.0) return;
        }
        if (s < 2) ++s;
        next = Next::G;
        break;
      }

      case Next::J: {
        rho = 1.0;
        landing = false;
        if (s < 0) {
          // Back up to the start of the step that raised the held interrupt.
          if (REQ[0] < 0.0) {
            restore_start_and_count();
            return;
          }
          H = (X - STATS[3]) * 0.5;
          if (std::fabs(H) < HMIN) return;
          X = STATS[3];
          copy_column(Y, call.col(4), N);
          copy_column(call.col(1), call.col(5), N);
          STATS[8] += 2.0;
          call.no_step_accepted = true;
          s = 0;
          next = Next::B;
          break;
        }
        call.damping = true;
        if (X == call.x_start) STATS[11] = 1.0;
        Hn = Hn * STEPC[2];
        STATS[8] += 1.0;
        copy_column(Y, call.col(2), N);
        copy_column(call.col(3), call.col(5), N);
        copy_column(call.col(2), call.col(4), N);
        const double t = H / STEPC[1];
        if (std::fabs(t) > std::fabs(Hn)) Hn = t;
        H = Hn;
        if (std::fabs(H) < HMIN) return;
        // A NaN error test (the solution overflowed) makes the next step NaN, and NaN steps
        // are rejected for ever unless a budget runs out: a NaN step counts as too small.
        if (std::isnan(H) && !call.budget) return;
        if (call.budget && REQ[0] <= 0.0) {
          if (s < 2) restore_start_and_count();
          return;
        }
        next = Next::G;
        break;
      }

      case Next::G: {
        if ((X + H - XFIN) * sgn(XFIN - X) >= 0.0) {
          H = XFIN - X;
          rho = std::fabs(STATS[3] - X) / std::fabs(H);
          landing = true;
        }
        copy_column(call.col(4), call.col(2), N);
        copy_column(call.col(5), call.col(3), N);
        next = Next::B;
        break;
      }
    }
  }
}

}  // namespace batchrect
