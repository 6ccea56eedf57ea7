#pragma once

#include "dsp/SyntheticVoice.h"

#include <string>
#include <vector>

namespace tonra
{
// The voices the quality harness sings through the processor. Each is made
// by our own synthesiser with a pitch contour known at every instant.
namespace Quality
{
struct TestVoice
{
    std::string name;
    SyntheticVoice voice;
    double lowestHz = 60.0;  // the pitch range the estimator searches
    double highestHz = 1100.0;
    double flattenNote = 60.0; // the note Flatten sings it on
};

// A sung vowel in a woman's range (C4 to C5) and the same an octave lower
// with one note down at 87 Hz: notes 22 to 45 cents off C major, held with a
// 5.5 Hz vibrato of +-30 cents, joined by glides of 200 to 300 ms, phrases
// starting from silence, breath noise 60 dB under the voice.
TestVoice sungFemale();
TestVoice sungMale();
// Speech-like: a pitch that never holds still (three slow sinusoids, +-4
// semitones around 147 Hz or 262 Hz), in stretches of 150 to 600 ms with
// short pauses, breath noise 60 dB under the voice.
TestVoice spokenMale();
TestVoice spokenFemale();

std::vector<TestVoice> allVoices();
} // namespace Quality
} // namespace tonra
