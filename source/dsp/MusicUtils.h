#pragma once

#include <map>
#include <string>
#include <vector>

namespace tonra
{
namespace MusicUtils
{
// Pitch-class name and octave: 60 gives "C4", 69 gives "A4", 0 gives "C-1".
std::string noteNumberToNoteName(int n);

// Semitone degrees above the key of each scale, by the names the Scale
// parameter shows. Built at program start and never changed afterwards, so
// any thread may read it.
extern const std::map<std::string, std::vector<float>> scalesIntervals;

// Semitones above MIDI note 0 (69 is 440 Hz); -1500 for no pitch.
float frequencyToNote(float hz);
// Hz of a note: 0 at or below -1500, the largest usable value above 1499.
float noteToFrequency(float note);
} // namespace MusicUtils
} // namespace tonra
