#pragma once

#include <cmath>

namespace tonra
{
// The one home of the pitch and level conversions used by the core, the
// tools and the tests.
//
// Notes are MIDI note numbers with a fraction: 69 is A4 at 440 Hz, twelve
// per octave, so note 0 is 8.1757989 Hz. -1500 stands for "no pitch".
namespace Units
{
constexpr float noPitch = -1500.0f;
constexpr double a4Note = 69.0;
constexpr double a4Hz = 440.0;

inline double noteToHz(double note)
{
    return a4Hz * std::exp2((note - a4Note) / 12.0);
}

inline double hzToNote(double hz)
{
    return hz > 0.0 ? a4Note + 12.0 * std::log2(hz / a4Hz) : double(noPitch);
}

// The single-precision forms of the same mapping that the parameter texts and
// the detector use: note = 12 / ln 2 * ln(hz / 8.1757989), written as
// 17.31234 * ln(0.1223122 * hz), and its inverse.
inline float frequencyToNote(float hz)
{
    return hz > 0.0f ? 17.31234f * std::log(hz * 0.1223122f) : noPitch;
}

inline float noteToFrequency(float note)
{
    return 8.175799f * std::exp(note * 0.057762265f);
}

// Semitones between two frequencies, and cents.
inline double semitones(double fromHz, double toHz)
{
    return 12.0 * std::log2(toHz / fromHz);
}

// Level: 20 log10 of an amplitude ratio.
inline double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

inline double gainToDb(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -HUGE_VAL;
}

// ln(10) / 20: exp(db * lnTenOverTwenty) is the gain of db decibels.
constexpr double lnTenOverTwenty = 0.11512925464970229;
} // namespace Units
} // namespace tonra
