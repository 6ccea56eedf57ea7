#pragma once

#include "processor/TonraProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

namespace tonra
{
class Preset;
class PresetManager;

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
    juce::File midi;      // a Standard MIDI File played beside the input
    bool keyFromInput = false; // --key auto: Key and Scale from the input's melody
};

struct Outcome
{
    int exitCode = ok;
    juce::String message;   // the error, or the one-line summary
    juce::StringArray warnings; // things the user should know even when it worked
};

constexpr int largestBlock = 65536;

// A MIDI message at a sample of the input, as a host plays it beside the audio.
struct TimedMidi
{
    int64_t sample = 0;
    juce::MidiMessage message;
};

// Input and output pitch (MIDI note numbers, -1500 for none) at each analysis frame
// of the measured audio.
struct PitchTrace
{
    std::vector<double> seconds;
    std::vector<float> input;
    std::vector<float> output;
};

// The preset that `name` names: "NAME" or "FOLDER/NAME" as --list-presets
// shows them, letter case ignored. Null with `error` and `exitCode` set when
// no preset or more than one has that name.
Preset* findPreset(PresetManager& manager, const juce::String& name, juce::String& error, int& exitCode);
// "FACTORY/CHIPMUNK", "USER/MY TAKE"; the built-in default is "DEFAULT".
juce::String qualifiedName(const Preset& preset);

// A processor set up for `channels` at `sampleRate`, with a saved plug-in
// state (may be empty), a preset and "Id=Value" settings applied in that
// order and the smoothing already settled on them. A preset that cannot be
// read is an error, not the default settings under its name.
std::unique_ptr<TonraProcessor> makeProcessor(int channels, double sampleRate, int blockSize,
                                              const juce::MemoryBlock& state, const juce::String& preset,
                                              const juce::StringArray& settings, juce::String& error,
                                              int& exitCode);

// Reads a plug-in state file; false (with `error`) if it is missing, is not
// a regular file, is too large or is not a state of this plug-in. Values
// the plug-in will not take as they stand are reported in `warnings`.
bool readState(const juce::File& file, juce::MemoryBlock& state, juce::String& error, juce::StringArray& warnings);

// Writes the plug-in state for the request's state, preset and settings, as a
// host would store it in a project, without rendering anything.
Outcome saveState(const Request& request);

// Processes `audio` in place in host blocks of `blockSize` frames, with
// `midi` (in sample order) given to the blocks its samples fall in.
// `progress` (may be empty) receives the fraction done.
void process(TonraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
             const std::function<void(double)>& progress, const std::vector<TimedMidi>& midi = {});

Outcome renderFile(const Request& request, const std::function<void(double)>& progress);

// --detect-key: the key of the request's input, as a report whose first
// line names it ("A Natural Minor"). Exit code 3 when the input has no
// steady pitch at all.
Outcome detectKey(const Request& request);

// The pitch trace as CSV text.
juce::String pitchCsv(const PitchTrace& trace);

// `text` safe to print on a terminal: control characters (escape
// sequences, line breaks in file names) are shown as \xHH.
juce::String printable(const juce::String& text);
} // namespace Render
} // namespace tonra
