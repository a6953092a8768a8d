#pragma once
// The stiff integrator of --integrator stiff: the column equations with the smooth
// equilibrium, integrated by CVODE (BDF, Newton iteration with the analytic Jacobian solved
// by block elimination), end conditions located by its root finding.
#include <memory>
#include <string>

#include "task/interval_integrator.h"
#include "task/options.h"

namespace batchrect {

// Whether this build has it (it needs SUNDIALS at build time).
bool stiff_integrator_available();

// The integrator for these options; null when the build has none. The options' end
// conditions must already have been read without error.
std::unique_ptr<IntervalIntegrator> make_stiff_integrator(const Options& options);

}  // namespace batchrect
