#pragma once

namespace tonra
{
// Heap allocations made by the whole program so far (CountingAllocator.cpp).
long allocationCount();
// The same, made by the calling thread alone (other threads of a library,
// such as JUCE's timer thread, may allocate meanwhile).
long allocationCountOnThisThread();
} // namespace tonra

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// malloc and its relatives are counted too, not only operator new.
#define TONRA_COUNTS_C_ALLOCATIONS 1
#endif
