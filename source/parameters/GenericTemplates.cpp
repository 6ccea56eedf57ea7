/*
 * Converts blocks of values in place between a control's 0..1 travel and a parameter's range. It
 * offers square and cube curves, plus a frequency mapping that is linear in note numbers. Each
 * forward function has an inverse that clamps its input into the range first.
 */
#include "parameters/GenericTemplates.h"

#include "parameters/Units.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace GenericTemplates
{
float frequencyToNote(float hz)
{
    return Units::frequencyToNote(hz);
}

float noteToFrequency(float note)
{
    return Units::noteToFrequency(note);
}

// Example with range 0..1000: travel 0.5 gives 0.125*1000 = 125.
void powThree(float minValue, float maxValue, float* values, unsigned long count)
{
    const float span = maxValue - minValue;
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = std::clamp(values[i], 0.0f, 1.0f);
        values[i] = x * x * x * span + minValue;
    }
}

// Inverse of powThree: 125 in 0..1000 gives 0.125, whose cube root is 0.5.
void invertPowThree(float minValue, float maxValue, float* values, unsigned long count)
{
    const float span = maxValue - minValue;
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = (std::clamp(values[i], minValue, maxValue) - minValue) / span;
        values[i] = std::pow(x, 0.33333334f);
    }
}

void powTwo(float minValue, float maxValue, float* values, unsigned long count)
{
    const float span = maxValue - minValue;
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = std::clamp(values[i], 0.0f, 1.0f);
        values[i] = x * x * span + minValue;
    }
}

// Inverse of powTwo: (value-min)/span, then square root.
void invertPowTwo(float minValue, float maxValue, float* values, unsigned long count)
{
    const float span = maxValue - minValue;
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = (std::clamp(values[i], minValue, maxValue) - minValue) / span;
        values[i] = std::sqrt(x);
    }
}

// Interpolating in semitones makes the travel logarithmic in frequency. For 20..20000 Hz, travel
// 0.5 gives about 632 Hz, the geometric mean.
void ratioToFrequencies(float minValue, float maxValue, float* values, unsigned long count)
{
    const float lo = frequencyToNote(minValue);
    const float hi = frequencyToNote(maxValue);
    for (unsigned long i = 0; i < count; ++i)
    {
        const float x = std::clamp(values[i], 0.0f, 1.0f);
        values[i] = noteToFrequency(x * (hi - lo) + lo);
    }
}

void frequenciesToRatio(float minValue, float maxValue, float* values, unsigned long count)
{
    const float lo = frequencyToNote(minValue);
    const float hi = frequencyToNote(maxValue);
    for (unsigned long i = 0; i < count; ++i)
    {
        // The input is clamped into the range first, so the ratio stays within 0..1.
        const float n = Units::frequencyToNote(std::clamp(values[i], minValue, maxValue));
        values[i] = (n - lo) / (hi - lo);
    }
}
} // namespace GenericTemplates
} // namespace tonra
