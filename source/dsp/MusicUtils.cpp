/*
 * Names MIDI notes, holds each scale's semitone degrees, and wraps the unit conversions with
 * guards at the ends of float's range.
 */
#include "dsp/MusicUtils.h"

#include "parameters/Units.h"

#include <cmath>

namespace tonra
{
namespace MusicUtils
{
std::string noteNumberToNoteName(int n)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Adding 240 keeps the class index non-negative down to −240. The octave uses truncating
    // division, so −1 gives class B with octave −1.
    return std::string(names[(n + 240) % 12]) + std::to_string(n / 12 - 1);
}

const std::map<std::string, std::vector<float>> scalesIntervals = {
    { "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { "Major", { 0, 2, 4, 5, 7, 9, 11 } },
    { "Natural Minor", { 0, 2, 3, 5, 7, 8, 10 } },
    { "Harmonic Minor", { 0, 2, 3, 5, 7, 8, 11 } },
    { "Melodic Minor", { 0, 2, 3, 5, 7, 9, 11 } },
    { "Major Pentatonic", { 0, 2, 4, 7, 9 } },
    { "Minor Pentatonic", { 0, 3, 5, 7, 10 } },
};

float frequencyToNote(float hz)
{
    return Units::frequencyToNote(hz);
}

float noteToFrequency(float note)
{
    // Past these the exponential leaves float's range.
    if (note <= Units::noPitch)
        return 0.0f;
    if (note > 1499.0f)
        return 3.282408e38f;
    return Units::noteToFrequency(note);
}
} // namespace MusicUtils
} // namespace tonra
