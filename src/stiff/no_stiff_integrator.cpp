// A build without SUNDIALS: no stiff integrator.
#include "stiff/stiff_integrator.h"

namespace batchrect {

bool stiff_integrator_available() { return false; }

std::unique_ptr<IntervalIntegrator> make_stiff_integrator(const Options&) { return nullptr; }

}  // namespace batchrect
