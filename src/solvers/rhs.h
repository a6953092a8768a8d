#pragma once
// All the integrator knows of a model: f(x, y), written into f.

namespace batchrect {

class Rhs {
 public:
  virtual ~Rhs() = default;
  virtual void operator()(const double& x, const double* y, double* f) = 0;
};

}  // namespace batchrect
