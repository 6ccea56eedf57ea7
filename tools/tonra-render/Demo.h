#pragma once

#include "Renderer.h"

namespace tonra
{
// The built-in demo: an off-key sung phrase, synthesised, corrected to C major,
// written with its pitch plot and a report of how far it sits from the scale.
namespace Demo
{
struct Report
{
    double medianBefore = 0.0, percentile95Before = 0.0;
    double medianAfter = 0.0, percentile95After = 0.0;
    size_t frames = 0;
};

// Existing files in `directory` are replaced only with `force`.
Render::Outcome run(const juce::File& directory, bool force, bool quiet);

// The demo phrase at `sampleRate` (mono), and the settings it is corrected with.
juce::AudioBuffer<float> phrase(double sampleRate);
juce::StringArray settings();

// Distance in cents from the nearest note of C major, of input and output,
// over frames where the phrase holds a note (away from note changes).
Report measure(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double sampleRate);
} // namespace Demo
} // namespace tonra
