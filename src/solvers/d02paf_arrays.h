#pragma once
// The elements of the integrator's option and result arrays, by name: CTRL (mode, options,
// step sizes), REQ (budget and interrupt requests), STEPC (step-control constants) and
// STATS (results and statistics). Each name is the element's index in its array.

namespace batchrect {

namespace ctrl {
constexpr int MODE = 0;        // on entry the mode, on return the outcome
constexpr int ACCURACY = 1;    // the kind of accuracy control, 0 to 4
constexpr int HMIN = 2;        // the smallest step allowed, as a magnitude; 0 for none
constexpr int HMAX = 3;        // the largest step allowed, as a magnitude; 0 for none
constexpr int FIRST_STEP = 4;  // the first step to try, or the first accepted since a start
constexpr int NEXT_STEP = 5;   // the step to try next
constexpr int SIZE = 6;
}  // namespace ctrl

namespace req {
constexpr int BUDGET = 0;      // evaluations left; 0 for no budget
constexpr int NORM_LIMIT = 1;  // interrupt when max |y(i)| at an accepted point reaches it
constexpr int TARGETS = 2;     // non-zero: interrupt when a component reaches its target
constexpr int STEP_POINT = 3;  // > 0: interrupt after every step; < 0: at the point POINT
constexpr int POINT = 4;       // the interrupt point
constexpr int SIZE = 5;
}  // namespace req

namespace stepc {
constexpr int EXPONENT = 0;  // 0: error exponent 1/4; 1: 1/5
constexpr int GROWTH = 1;    // the largest factor by which a step may grow
constexpr int SAFETY = 2;    // the safety factor of every new step
constexpr int SIZE = 3;
}  // namespace stepc

namespace stats {
constexpr int SMALLEST_STEP = 0;       // the accepted step of smallest magnitude (signed)
constexpr int LARGEST_STEP = 1;        // the accepted step of largest magnitude (signed)
constexpr int LIMITED_STEPS = 2;       // accepted steps limited by HMAX or by the landing
constexpr int LAST_START = 3;          // the start of the last accepted step
constexpr int START_BEFORE = 4;        // the start of the accepted step before it
constexpr int LARGEST_NORM = 5;        // the largest max |y(i)| at the accepted points
constexpr int SMALLEST_NORM = 6;       // the smallest max |y(i)| at the accepted points
constexpr int ACCEPTED = 7;            // accepted steps since the last fresh start
constexpr int REJECTED = 8;            // rejected or repeated attempts since then
constexpr int NOISE_COMPONENT = 9;     // the component flagged as noise at the last step, or 0
constexpr int PRECISION = 10;          // the machine precision 2^-55
constexpr int REJECTED_AT_START = 11;  // 1 when this call rejected a step from its own start
constexpr int HMIN = 12;               // HMIN in use
constexpr int HMAX = 13;               // HMAX in use
constexpr int SIZE = 14;
}  // namespace stats

}  // namespace batchrect
