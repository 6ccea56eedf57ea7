#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tonra
{
namespace
{
// sin(x) for |x| within a few thousand radians, accurate to a few float ulps.
// The argument is reduced to [-pi/4, pi/4] around the nearest multiple q of
// pi/2 (pi/2 split in three so that q * part stays exact), then the Taylor
// series of sin or cos, which on that interval are exact to float precision,
// is chosen by q. Branch-free so the loops around it vectorise.
__attribute__((always_inline)) inline float sinQuadrant(float x, int offset)
{
    constexpr float twoOverPi = 0.636619772367581343f;
    constexpr float p1 = 1.5703125f;
    constexpr float p2 = 4.837512969970703e-4f;
    constexpr float p3 = 7.549790126404332e-08f;
    // Adding and removing 1.5 * 2^23 rounds to the nearest whole number
    // without a branch or a library call.
    constexpr float roundingShift = 12582912.0f;
    const float y = x * twoOverPi;
    const float qf = std::min(std::max((y + roundingShift) - roundingShift, -4.0e6f), 4.0e6f);
    const float r = ((x - qf * p1) - qf * p2) - qf * p3;
    const float r2 = r * r;
    const float s = r + r * r2 * (-1.66666667e-1f + r2 * (8.33333333e-3f + r2 * (-1.98412698e-4f + r2 * 2.75573192e-6f)));
    const float c = 1.0f + r2 * (-0.5f + r2 * (4.16666667e-2f + r2 * (-1.38888889e-3f + r2 * (2.48015873e-5f + r2 * -2.75573192e-7f))));
    const int32_t k = int32_t(qf) + offset;
    const float useCosine = float(k & 1);
    const float sign = float(1 - (k & 2));
    return (s + useCosine * (c - s)) * sign;
}
} // namespace

void SignalProcessing::init()
{
    std::srand((unsigned) std::time(nullptr));
}

void SignalProcessing::add(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + b[i];
}

void SignalProcessing::add_s(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] + s;
}

void SignalProcessing::sub(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] - b[i];
}

void SignalProcessing::mul(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

void SignalProcessing::mul_s(const float* a, float s, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s;
}

void SignalProcessing::mul_s_add(const float* a, float s, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s + b[i];
}

void SignalProcessing::mul_s_add_s(const float* a, float s, float t, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = a[i] * s + t;
}

void SignalProcessing::s_div(float s, const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = s / a[i];
}

void SignalProcessing::powTwo(float* a, Size n)
{
    for (Size i = 0; i < n; ++i)
        a[i] = a[i] * a[i];
}

void SignalProcessing::pow(float* out, const float* exponents, const float* bases, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::pow(bases[i], exponents[i]);
}

void SignalProcessing::exp(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::exp(a[i]);
}

void SignalProcessing::sin(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = sinQuadrant(a[i], 0);
}

void SignalProcessing::sinSquared(const float* a, float* out, Size n)
{
    // sin(x) = cos(x - pi/2), and on [-pi/2, pi/2] the Taylor series of the
    // cosine to x^14 is exact to float precision.
    constexpr float halfPi = 1.57079632679489662f;
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i] - halfPi;
        const float x2 = x * x;
        const float c = 1.0f + x2 * (-0.5f + x2 * (4.16666667e-2f + x2 * (-1.38888889e-3f + x2 * (2.48015873e-5f +
                                 x2 * (-2.75573192e-7f + x2 * (2.08767570e-9f + x2 * -1.14707456e-11f))))));
        out[i] = c * c;
    }
}

void SignalProcessing::cos(const float* a, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = sinQuadrant(a[i], 1);
}

void SignalProcessing::clip(const float* a, float lo, float hi, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::min(std::max(a[i], lo), hi);
}

void SignalProcessing::ramp(float start, float step, float* out, Size n)
{
    // A 32-bit index converts to float in vector registers; a 64-bit one
    // does not, and blocks never come near 2^31 samples.
    const int32_t count = int32_t(std::min<Size>(n, Size(INT32_MAX)));
    for (int32_t i = 0; i < count; ++i)
        out[i] = start + float(i) * step;
}

void SignalProcessing::frac(float* a, Size n)
{
    // From 2^23 up every float is a whole number; below, a 32-bit conversion
    // truncates and vectorises where the library's trunc may not.
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i];
        const float whole = std::fabs(x) < 8388608.0f ? float(int32_t(x)) : x;
        a[i] = x - whole;
    }
}

void SignalProcessing::fill(float* out, float s, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = s;
}

void SignalProcessing::clear(float* out, Size n)
{
    if (n > 0)
        std::memset(out, 0, n * sizeof(float));
}

void SignalProcessing::peak(const float* a, float* result, Size n)
{
    float m = 0.0f;
    for (Size i = 0; i < n; ++i)
        m = std::max(m, std::fabs(a[i]));
    *result = m;
}

void SignalProcessing::minMax(const float* a, float* max, float* min, Size n)
{
    float hi = -INFINITY;
    float lo = INFINITY;
    for (Size i = 0; i < n; ++i)
    {
        hi = std::max(hi, a[i]);
        lo = std::min(lo, a[i]);
    }
    *max = hi;
    *min = lo;
}

void SignalProcessing::max_index(const float* a, float* max, Size* index, Size n)
{
    if (n == 0)
    {
        *max = -INFINITY;
        *index = 0;
        return;
    }
    // Floats mapped to integers that order like the floats (NaN above
    // everything positive): an integer maximum vectorises where a float one
    // with its NaN and signed-zero rules does not. A second, short pass finds
    // where that maximum first occurs.
    auto key = [](float x) {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits ^ ((bits >> 31) & 0x7fffffff);
    };
    int32_t best = INT32_MIN;
    for (Size i = 0; i < n; ++i)
        best = std::max(best, key(a[i]));
    // The first occurrence: whole chunks are tested at once (a vectorised
    // comparison), then the chunk that holds it is searched sample by sample.
    constexpr Size chunk = 32;
    Size at = 0;
    while (at + chunk <= n)
    {
        int32_t hit = 0;
        for (Size k = 0; k < chunk; ++k)
            hit |= int32_t(key(a[at + k]) == best);
        if (hit != 0)
            break;
        at += chunk;
    }
    while (at + 1 < n && key(a[at]) != best)
        ++at;
    *max = a[at];
    *index = at;
}

void SignalProcessing::max_compare(const float* a, const float* b, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
        out[i] = std::max(a[i], b[i]);
}

void SignalProcessing::tableRead(const float* positions, const float* table, Size L, float* out, Size n)
{
    if (L == 0)
    {
        clear(out, n);
        return;
    }
    const float last = float(L - 1);
    for (Size i = 0; i < n; ++i)
    {
        const float p = positions[i];
        if (!(p > 0.0f)) // below the table, or not a number
        {
            out[i] = table[0];
        }
        else if (p >= last)
        {
            out[i] = table[L - 1];
        }
        else
        {
            const Size k = Size(p);
            const float f = p - float(k);
            out[i] = table[k] + f * (table[k + 1] - table[k]);
        }
    }
}

bool SignalProcessing::isConstant(const float* a, Size n)
{
    if (n == 0)
        return true;
    const float first = a[0];
    int32_t different = 0;
    for (Size i = 1; i < n; ++i)
        different |= int32_t(a[i] != first);
    return different == 0;
}

void SignalProcessing::sanitize(const float* a, float limit, float* out, Size n)
{
    for (Size i = 0; i < n; ++i)
    {
        const float x = a[i];
        // x - x is 0 for every finite x and NaN for infinities and NaN.
        const bool finite = (x - x) == 0.0f;
        out[i] = finite ? std::min(std::max(x, -limit), limit) : 0.0f;
    }
}
} // namespace tonra
