#pragma once

#include "processor/TonraProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

// Runs the plug-in's processor over audio, as a host with delay compensation
// would: the reported latency is removed from the start and the tail flushed,
// so the output lines up with the input sample for sample.
namespace Render
{
enum ExitCode : int
{
    ok = 0,
    usageError = 2,
    inputError = 3,
    outputError = 4,
};

struct Request
{
    juce::File input;
    juce::File output;
    juce::String preset;
    juce::File state;           // a plug-in state to start from (as a host saved it)
    juce::StringArray settings; // "Id=Value"
    juce::File saveState;       // where to write the plug-in state of these settings
    int blockSize = 512;
    bool floatOutput = false;
    bool force = false;
    juce::File pitchCsv;
    juce::File plot;
};

struct Outcome
{
    int exitCode = ok;
    juce::String message; // the error, or the one-line summary
};

// Input and output pitch (MIDI note numbers, -1500 for none) at each analysis frame
// of the measured audio.
struct PitchTrace
{
    std::vector<double> seconds;
    std::vector<float> input;
    std::vector<float> output;
};

// A processor set up for `channels` at `sampleRate`, with a saved plug-in
// state (may be empty), a preset and "Id=Value" settings applied in that
// order and the smoothing already settled on them.
std::unique_ptr<TonraProcessor> makeProcessor(int channels, double sampleRate, int blockSize,
                                              const juce::MemoryBlock& state, const juce::String& preset,
                                              const juce::StringArray& settings, juce::String& error,
                                              int& exitCode);

// Reads a plug-in state file; false (with `error`) if it is missing or is not
// a state of this plug-in.
bool readState(const juce::File& file, juce::MemoryBlock& state, juce::String& error);

// Writes the plug-in state for the request's state, preset and settings, as a
// host would store it in a project, without rendering anything.
Outcome saveState(const Request& request);

// Processes `audio` in place in host blocks of `blockSize` frames.
// `progress` (may be empty) receives the fraction done.
void process(TonraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
             const std::function<void(double)>& progress);

Outcome renderFile(const Request& request, const std::function<void(double)>& progress);

// Writes `audio` as WAV (24-bit, or 32-bit float) through a temporary file
// beside `destination` that replaces it only once complete and verified.
bool writeWav(const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate,
              bool floatOutput, juce::String& error);

bool writePitchCsv(const juce::File& destination, const PitchTrace& trace, juce::String& error);
} // namespace Render
