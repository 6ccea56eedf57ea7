#include "dsp/FFT.h"

#include <fftw3.h>

#include <mutex>

namespace tonra
{
namespace
{
std::mutex& plannerMutex()
{
    static std::mutex m;
    return m;
}

// FFTW's planner is one per process, shared with every other plug-in in the
// host that uses the system's FFTW, and is not thread-safe by itself: this
// makes it so, once per process, before our first plan. (Our own mutex only
// keeps our instances apart.)
void makePlannerThreadSafe()
{
    static std::once_flag once;
    std::call_once(once, [] { fftwf_make_planner_thread_safe(); });
}

int log2Exact(int n)
{
    if (n <= 0 || (n & (n - 1)) != 0)
        return -1;
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}
} // namespace

FFT::~FFT()
{
    std::lock_guard<std::mutex> lock(plannerMutex());
    release();
}

void FFT::release()
{
    for (auto& p : plans)
    {
        if (p != nullptr)
            fftwf_destroy_plan(static_cast<fftwf_plan>(p));
        p = nullptr;
    }
    if (work != nullptr)
        fftwf_free(work);
    work = nullptr;
    maxSize = 0;
}

int FFT::ooura_init(int n)
{
    const int k = log2Exact(n);
    if (n < 64 || k < 0 || k > maxLog2)
        return 0;
    if (n <= maxSize)
        return 1;

    makePlannerThreadSafe();
    std::lock_guard<std::mutex> lock(plannerMutex());
    release();
    work = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(n)));
    if (work == nullptr)
        return 0;
    for (int s = 6; s <= k; ++s)
    {
        // Estimated plans: measuring would take long and scribble on the
        // buffer; the transform is a small part of the detector's cost.
        plans[size_t(s)] = fftwf_plan_r2r_1d(1 << s, work, work, FFTW_R2HC, FFTW_ESTIMATE);
        if (plans[size_t(s)] == nullptr)
        {
            release();
            return 0;
        }
    }
    maxSize = n;
    return 1;
}

bool FFT::mayer_realfft(int n, float* data)
{
    const int k = log2Exact(n);
    if (n < 64 || k < 0 || n > maxSize || plans[size_t(k)] == nullptr)
        return false;

    for (int i = 0; i < n; ++i)
        work[i] = data[i];
    fftwf_execute(static_cast<fftwf_plan>(plans[size_t(k)]));

    // The library's half-complex output holds the imaginary parts of
    // sum x e^{-i...}, the negated sine sums.
    const int half = n / 2;
    data[0] = work[0];
    data[half] = work[half];
    for (int i = 1; i < half; ++i)
    {
        data[i] = work[i];
        data[n - i] = -work[n - i];
    }
    return true;
}
} // namespace tonra
