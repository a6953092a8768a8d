#pragma once
// Test programs that link allocation_count.cpp replace the global operator new with a
// counting one: a routine that must not touch the heap can be shown not to.

namespace batchrect::testing {

// Allocations through operator new (and new[]) so far in this process.
long allocation_count();

}  // namespace batchrect::testing
