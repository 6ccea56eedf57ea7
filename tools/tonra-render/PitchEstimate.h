#pragma once

#include "Renderer.h"

#include "parameters/Units.h"

#include <vector>

namespace tonra
{
// An estimator of the pitch of recorded audio that shares nothing with the
// plug-in's own detector (normalised square-difference autocorrelation with a
// clarity threshold), so that reports and plots measure the result instead of
// echoing what the processor believed.
namespace PitchEstimate
{
constexpr float noPitch = Units::noPitch;

// MIDI note (with fraction) of the frame, or noPitch when it is silent or unclear.
float frameNote(const float* samples, int count, double sampleRate);

// Pitch of `audio` (channel 0, or the mid of two channels) every `hop`
// samples, over frames of `frame` samples centred on each time.
std::vector<float> track(const juce::AudioBuffer<float>& audio, double sampleRate, int frame, int hop);

// Frames of about 43 ms, measured every quarter frame.
int defaultFrame(double sampleRate);

// Input and output pitch side by side, at the times of `track`.
Render::PitchTrace trace(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                         double sampleRate);
} // namespace PitchEstimate
} // namespace tonra
