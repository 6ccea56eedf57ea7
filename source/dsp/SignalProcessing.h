#pragma once

#include <cstddef>

namespace tonra
{
// Vector operations on contiguous float arrays of length n. Input and output
// may be the same array. Plain unit-stride loops the compiler vectorises; none
// allocates, none keeps state (apart from the C library's random seed).
class SignalProcessing
{
public:
    using Size = unsigned long;

    // Seeds the C library's pseudo-random generator with the current time.
    static void init();

    static void add(const float* a, const float* b, float* out, Size n);
    static void add_s(const float* a, float s, float* out, Size n);
    static void sub(const float* a, const float* b, float* out, Size n);
    static void mul(const float* a, const float* b, float* out, Size n);
    static void mul_s(const float* a, float s, float* out, Size n);
    static void mul_s_add(const float* a, float s, const float* b, float* out, Size n);
    static void mul_s_add_s(const float* a, float s, float t, float* out, Size n);
    static void s_div(float s, const float* a, float* out, Size n);
    static void powTwo(float* a, Size n);
    // out[i] = bases[i] raised to exponents[i]
    static void pow(float* out, const float* exponents, const float* bases, Size n);
    static void exp(const float* a, float* out, Size n);
    static void sin(const float* a, float* out, Size n);
    // sin(a[i]) squared for a[i] within [0, pi] (a grain window's phase):
    // no argument reduction needed there.
    static void sinSquared(const float* a, float* out, Size n);
    static void cos(const float* a, float* out, Size n);
    static void clip(const float* a, float lo, float hi, float* out, Size n);
    static void ramp(float start, float step, float* out, Size n);
    // a[i] - trunc(a[i]): the fraction keeps the sign of a[i]
    static void frac(float* a, Size n);
    static void fill(float* out, float s, Size n);
    static void clear(float* out, Size n);
    static void peak(const float* a, float* result, Size n);
    static void minMax(const float* a, float* max, float* min, Size n);
    static void max_index(const float* a, float* max, Size* index, Size n);
    static void max_compare(const float* a, const float* b, float* out, Size n);
    // Linear interpolation into a table of length L, clamped to its ends.
    static void tableRead(const float* positions, const float* table, Size L, float* out, Size n);

    // True when every a[i] equals a[0] (lets callers compute a per-sample law once).
    static bool isConstant(const float* a, Size n);
    // Non-finite samples become 0 and the rest are held within +-limit.
    static void sanitize(const float* a, float limit, float* out, Size n);
};
} // namespace tonra
