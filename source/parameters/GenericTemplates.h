#pragma once

namespace tonra
{
// Block mappings between a host control's 0..1 travel and a parameter range,
// working in place on at most maxBlockFrames values.
namespace GenericTemplates
{
void powThree(float minValue, float maxValue, float* values, unsigned long count);
void invertPowThree(float minValue, float maxValue, float* values, unsigned long count);
void powTwo(float minValue, float maxValue, float* values, unsigned long count);
void invertPowTwo(float minValue, float maxValue, float* values, unsigned long count);
void ratioToFrequencies(float minValue, float maxValue, float* values, unsigned long count);
void frequenciesToRatio(float minValue, float maxValue, float* values, unsigned long count);

// Semitones above MIDI note 0 (8.175799 Hz); -1500 for a non-positive frequency.
float frequencyToNote(float hz);
float noteToFrequency(float note);

// One value through a block mapping.
inline float map(void (*f)(float, float, float*, unsigned long), float minValue, float maxValue, float v)
{
    f(minValue, maxValue, &v, 1);
    return v;
}
} // namespace GenericTemplates
} // namespace tonra
