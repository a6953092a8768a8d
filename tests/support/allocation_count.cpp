/*
 * Replaces the global operator new and delete with malloc and free, adding one to an atomic
 * counter per request, so a caller can compare allocation_count() before and after a stretch of
 * code.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
  ++allocations;
  // malloc(0) may return null, which would throw here, so zero bytes become one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace batchrect::testing {

long allocation_count() { return allocations.load(); }

}  // namespace batchrect::testing
