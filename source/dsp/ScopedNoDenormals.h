#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TONRA_DENORMALS_X86 1
#elif defined(__aarch64__)
#define TONRA_DENORMALS_ARM64 1
#endif

namespace tonra
{
// Flushes denormal results to zero and treats denormal operands as zero for
// its lifetime, then restores the caller's mode. Denormal arithmetic is one to
// two orders of magnitude slower on common CPUs, and a fading tail or a tiny
// DC offset would otherwise make the whole voice chain run at that speed.
class ScopedNoDenormals
{
public:
    ScopedNoDenormals()
    {
#if defined(TONRA_DENORMALS_X86)
        saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040u); // FTZ | DAZ
#elif defined(TONRA_DENORMALS_ARM64)
        uint64_t fpcr;
        asm volatile("mrs %0, fpcr" : "=r"(fpcr));
        saved = fpcr;
        fpcr |= (uint64_t(1) << 24); // FZ
        asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
    }

    ~ScopedNoDenormals()
    {
#if defined(TONRA_DENORMALS_X86)
        _mm_setcsr(saved);
#elif defined(TONRA_DENORMALS_ARM64)
        asm volatile("msr fpcr, %0" : : "r"(saved));
#endif
    }

    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;

private:
#if defined(TONRA_DENORMALS_X86)
    unsigned int saved = 0;
#else
    uint64_t saved = 0;
#endif
};
} // namespace tonra
