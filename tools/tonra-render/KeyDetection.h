#pragma once

#include "Renderer.h"

#include "dsp/KeyFinder.h"

#include <vector>

namespace tonra
{
// The key of a take, for --detect-key and --key auto: the processor runs
// over the audio as it would render it, and the input pitch its own tracker
// measures (what the editor's pitch page shows, and its FIND KEY reads) goes
// into a KeyFinder, on the grid of the REFERENCE pitch.
namespace KeyDetection
{
struct Result
{
    std::vector<KeyFinder::Candidate> ranked; // the 24 keys, the most likely first
    double heard = 0.0;                       // seconds of steady pitch counted
};

// `processor` is prepared for `audio`'s channels and rate; `audio` is left
// as it is.
Result find(TonraProcessor& processor, const juce::AudioBuffer<float>& audio, int blockSize);

// The report of --detect-key: the key on the first line, then the
// runners-up with their scores and how much was heard.
juce::String report(const Result& result, int runnersUp = 4);

// Why the result names no key worth using, or empty.
juce::String doubt(const Result& result);
} // namespace KeyDetection
} // namespace tonra
