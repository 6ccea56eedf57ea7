// Counts heap allocations for the tests that prove a path never allocates.
//
// Every C++ allocation is counted through replaced global operator new. In
// builds without a sanitizer the C allocation functions are counted as well,
// by interposing them over the C library's (glibc's __libc_* entry points);
// a sanitizer owns those functions itself. Link this file into a test
// executable of its own: it replaces the allocation functions of the whole
// program.
#include "CountingAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocations { 0 };
thread_local long allocationsOnThisThread = 0;

void countOne()
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++allocationsOnThisThread;
}
} // namespace

namespace tonra
{
long allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

long allocationCountOnThisThread()
{
    return allocationsOnThisThread;
}
} // namespace tonra

// The replaced operator new below takes its memory from malloc, so the
// matching operator delete frees it; the compiler cannot see that pairing
// where it inlines both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    countOne();
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    countOne();
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    countOne();
    void* p = nullptr;
    const std::size_t a = std::max<std::size_t>(std::size_t(align), sizeof(void*));
    if (posix_memalign(&p, a, size != 0 ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size)
{
    countOne();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    countOne();
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    countOne();
    return __libc_realloc(p, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    countOne();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif
