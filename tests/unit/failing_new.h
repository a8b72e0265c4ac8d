// A seam in the unit tests' allocator: one allocation made off the tests' own thread, the
// n-th from now, throws std::bad_alloc, as it would in a 32-bit process out of address space.
#pragma once

namespace failing_new {

void failNth(long n);
// No allocation fails any more.
void disarm();

}  // namespace failing_new
