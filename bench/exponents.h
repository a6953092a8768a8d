#pragma once
// The exponents e of the vapour pressures P = 10^e that the model computes, and the
// measured cost of one std::pow(10.0, e) over them.
#include <atomic>
#include <thread>
#include <vector>

namespace batchrect::bench {

// e of every component at `per_component` temperatures spread evenly over the bracket
// [300, 450] K that every boiling-point search stays in, component after component
// within each temperature, as a residual evaluation meets them.
std::vector<float> model_exponents(int per_component);

// Nanoseconds for one std::pow(10.0, e), the least of several timed passes over the
// exponents above (calls independent of each other, as in a residual evaluation).
double pow10_nanoseconds();

// Times std::pow(10.0, e) on a thread of its own, pass after pass over the exponents
// above, from start() to stop(), so that the floor of a run is measured on the same
// machine at the same time as the run (the host's speed varies from minute to minute).
class PowSampler {
 public:
  void start();
  // The median nanoseconds per power over the passes since start().
  double stop();

 private:
  std::atomic<bool> running_{false};
  std::vector<double> samples_;
  std::thread thread_;
};

}  // namespace batchrect::bench
