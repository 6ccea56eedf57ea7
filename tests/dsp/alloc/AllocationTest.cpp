// Proves that TonraDSPKernel::process() never touches the heap once setup()
// has run, with every feature switched on, every block length and parameter
// changes arriving on the audio thread.
//
// Every C++ allocation is counted through replaced global operator new. In
// builds without a sanitizer the C allocation functions are counted as well,
// by interposing them over the C library's (glibc's __libc_* entry points);
// a sanitizer owns those functions itself.

#include "KernelRig.h"

#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace
{
std::atomic<long> allocations { 0 };
} // namespace

// The replaced operator new below takes its memory from malloc, so the
// matching operator delete frees it; the compiler cannot see that pairing
// where it inlines both.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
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
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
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
#define TONRA_COUNTS_C_ALLOCATIONS 1
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
#endif

namespace
{
using namespace TonraParam;

TEST(KernelAllocations, CountingWorks)
{
    // The counter must see an allocation, or the test below proves nothing.
    const long before = allocations.load();
    auto* v = new std::vector<float>(100);
    delete v;
    EXPECT_GT(allocations.load(), before);
#if defined(TONRA_COUNTS_C_ALLOCATIONS)
    const long beforeC = allocations.load();
    void* p = std::malloc(64);
    std::free(p);
    EXPECT_GT(allocations.load(), beforeC);
#endif
}

TEST(KernelAllocations, NoneInsideProcessAfterSetup)
{
    std::mt19937 rng(7);
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        TonraDSPKernel kernel;
        kernel.init(2, rate);
        // Every feature on before setup, so that setup sees the heaviest case.
        kernel.setParameter(TuneState, 1);
        kernel.setParameter(UnisonVoiceCount, 10);
        kernel.setParameter(VibratoAmount, 80);
        kernel.setParameter(Formant, 5);
        kernel.setParameter(Stereo, 90);
        kernel.setParameter(DryWet, 70);
        kernel.setup();

        SyntheticVoice v;
        v.sustain(50.2, 0.3).glide(50.2, 71.7, 0.3).vibrato(64, 0.5, 5, 0.4).silence(0.2).sustain(80.4, 0.3);
        const std::vector<float> voice = v.render(rate);
        std::vector<float> left(8192);
        std::vector<float> right(8192);
        BufferList bus;
        bus.channels[0] = left.data();
        bus.channels[1] = right.data();
        const std::vector<BufferList*> buses { &bus };
        kernel.setBuffers(buses, buses);

        std::uniform_int_distribution<int> frames(1, 8192);
        std::uniform_int_distribution<int> index(0, Count - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        size_t pos = 0;
        const long before = allocations.load();
        for (int block = 0; block < 300; ++block)
        {
            const unsigned long n = (unsigned long) frames(rng);
            for (unsigned long i = 0; i < n; ++i, ++pos)
                left[i] = right[i] = voice[pos % voice.size()];
            // Host automation delivered on the audio thread, between blocks.
            const int p = index(rng);
            const Parameter* parameter = kernel.getParameters()->getDSPParameter(p);
            kernel.setParameter((unsigned long) p, parameter->minValue + unit(rng) * (parameter->maxValue - parameter->minValue));
            if (block % 50 == 0)
                kernel.requestClear();
            kernel.process(n, 0, 0);
        }
        EXPECT_EQ(allocations.load() - before, 0) << rate << " Hz";
    }
}
} // namespace
