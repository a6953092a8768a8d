/*
 * Builds exponents from the model's constants and times std::pow over them in two ways: on the
 * calling thread, keeping the fastest pass, or on PowSampler's own thread, which fills samples_
 * until stop() takes their median. A second start() needs a stop() first, since assigning to a
 * joinable std::thread terminates the program.
 */
#include "exponents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "model/column.h"
#include "model/components.h"

namespace batchrect::bench {

std::vector<float> model_exponents(int per_component) {
  std::vector<float> e;
  e.reserve(static_cast<std::size_t>(per_component) * NKOMP);
  for (int n = 0; n < per_component; ++n) {
    // Needs per_component of at least 2; with 1000 the step is about 0.15 K and n = 999 gives 450.
    const double T = 300.0 + 150.0 * n / (per_component - 1);
    for (int i = 0; i < NKOMP; ++i) {
      // The quotient and the exponent are rounded to single precision, as the residual does.
      const double q = static_cast<double>(static_cast<float>(ANTB[i] / (T + ANTC[i])));
      e.push_back(static_cast<float>(ANTA[i] - q));
    }
  }
  return e;
}

double pow10_nanoseconds() {
  const std::vector<float> e = model_exponents(1000);
  using clock = std::chrono::steady_clock;
  double best = 1e30;
  volatile double sink = 0.0;
  for (int pass = 0; pass < 9; ++pass) {
    long calls = 0;
    double sum = 0.0;
    const auto t0 = clock::now();
    clock::time_point t1;
    do {
      for (const float x : e) sum += std::pow(10.0, static_cast<double>(x));
      calls += static_cast<long>(e.size());
      t1 = clock::now();
    } while (t1 - t0 < std::chrono::milliseconds(40));
    // The volatile write keeps the compiler from dropping the powers as unused.
    sink = sink + sum;
    const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / calls;
    if (ns < best) best = ns;
  }
  return best;
}

void PowSampler::start() {
  samples_.clear();
  samples_.reserve(1 << 20);
  running_ = true;
  thread_ = std::thread([this] {
    const std::vector<float> e = model_exponents(1000);
    using clock = std::chrono::steady_clock;
    volatile double sink = 0.0;
    while (running_.load(std::memory_order_relaxed)) {
      double sum = 0.0;
      const auto t0 = clock::now();
      for (const float x : e) sum += std::pow(10.0, static_cast<double>(x));
      const auto t1 = clock::now();
      sink = sink + sum;
      // Passes beyond the reserved capacity go unrecorded, so push_back never reallocates.
      if (samples_.size() < samples_.capacity()) {
        samples_.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / e.size());
      }
    }
  });
}

double PowSampler::stop() {
  running_ = false;
  // The worker reads the flag relaxed, so it is the join that makes samples_ ready to read.
  thread_.join();
  if (samples_.empty()) return 0.0;
  // With 4 samples this picks index 2, the third smallest.
  std::nth_element(samples_.begin(), samples_.begin() + samples_.size() / 2, samples_.end());
  return samples_[samples_.size() / 2];
}

}  // namespace batchrect::bench
