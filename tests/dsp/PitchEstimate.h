#pragma once

// An estimator of the period of a nearly periodic signal that shares no code
// with the detector under test: the cumulative-mean-normalised squared
// difference (after de Cheveigne and Kawahara), with the dip refined by a
// parabola through its neighbours.

#include "parameters/Units.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace tonra
{
namespace TestPitch
{
// Frequency in Hz of frame x[0, n), searching fundamentals between minHz and
// maxHz; 0 when no clear period is found.
inline double estimateFrequency(const float* x, size_t n, double rate, double minHz = 60.0, double maxHz = 1500.0)
{
    const size_t maxLag = size_t(std::ceil(rate / minHz));
    const size_t minLag = size_t(std::floor(rate / maxHz));
    if (n <= maxLag + 2 || minLag < 2)
        return 0.0;
    const size_t width = n - maxLag - 1;

    std::vector<double> d(maxLag + 2, 0.0);
    for (size_t lag = 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;
        for (size_t j = 0; j < width; ++j)
        {
            const double e = double(x[j]) - double(x[j + lag]);
            sum += e * e;
        }
        d[lag] = sum;
    }
    std::vector<double> cmnd(maxLag + 2, 1.0);
    double running = 0.0;
    for (size_t lag = 1; lag <= maxLag + 1; ++lag)
    {
        running += d[lag];
        cmnd[lag] = running > 0.0 ? d[lag] * double(lag) / running : 1.0;
    }

    size_t best = 0;
    for (size_t lag = minLag; lag <= maxLag; ++lag)
    {
        if (cmnd[lag] < 0.15)
        {
            while (lag + 1 <= maxLag && cmnd[lag + 1] < cmnd[lag])
                ++lag;
            best = lag;
            break;
        }
    }
    if (best == 0)
        return 0.0;

    const double a = d[best - 1];
    const double b = d[best];
    const double c = d[best + 1];
    const double denominator = a - 2.0 * b + c;
    const double offset = denominator > 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / (double(best) + offset);
}

inline double estimateFrequency(const std::vector<float>& x, size_t start, size_t n, double rate,
                                double minHz = 60.0, double maxHz = 1500.0)
{
    if (start + n > x.size())
        return 0.0;
    return estimateFrequency(x.data() + start, n, rate, minHz, maxHz);
}

inline double frequencyToNote(double hz)
{
    return Units::hzToNote(hz);
}

inline double cents(double hz, double referenceHz)
{
    return 1200.0 * std::log2(hz / referenceHz);
}
} // namespace TestPitch
} // namespace tonra
