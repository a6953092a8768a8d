#pragma once
// All the integrator knows of a model: f(x, y), written into f.

namespace batchrect {

// Element-wise work over the state's indices [begin, end): each element it writes depends
// only on the same element of the arrays it reads, so any cut of [0, n) into ranges, done
// in any order or on any threads, writes the same doubles.
class ElementWise {
 public:
  virtual void operator()(int begin, int end) const = 0;

 protected:
  ~ElementWise() = default;
};

// An ElementWise of a callable taking (begin, end).
template <class F>
class ElementWiseOf final : public ElementWise {
 public:
  explicit ElementWiseOf(const F& f) : f_(f) {}
  void operator()(int begin, int end) const override { f_(begin, end); }

 private:
  F f_;
};

class Rhs {
 public:
  virtual ~Rhs() = default;
  virtual void operator()(const double& x, const double* y, double* f) = 0;

  // f(x, y) of a y that `form` writes over [0, n) first. A model that shares its evaluation
  // out may form each part of y on the thread that evaluates it.
  virtual void formed(const double& x, const ElementWise& form, int n, const double* y, double* f) {
    form(0, n);
    (*this)(x, y, f);
  }
};

}  // namespace batchrect
