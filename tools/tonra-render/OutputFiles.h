#pragma once

#include "files/FileWriting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tonra
{
// The files one run of tonra-render writes, handled together so that a run
// either writes all of them or none:
// - every target is checked before any work starts (an existing file needs
//   --force, folders and special files are refused, no target may be an
//   input of the run or another target);
// - each file is then made in full as a temporary beside its target;
// - only when every one of them is complete are they put in place, one
//   rename each. A failure before that point leaves every target as it was.
class OutputFiles
{
public:
    explicit OutputFiles(bool force);

    // `file` is read by this run: no output may replace it. `unless` names
    // the option that may (the state an update of --save-state replaces).
    void protect(const juce::File& file, const juce::String& what, const juce::String& unless = {});

    // Adds a target named by `option` ("OUT", "--plot", ...). Empty when it
    // may be written, else the message.
    juce::String plan(const juce::File& file, const juce::String& option);

    // The temporary for a planned target, made on first use; null with
    // `problem` set when it cannot be made.
    Files::PendingFile* open(const juce::File& file, juce::String& problem);
    // Writes `bytes` as the whole content of a planned target.
    bool write(const juce::File& file, const void* data, size_t size, juce::String& problem);
    // Writes `audio` as WAV (24-bit, or 32-bit float) into a planned target.
    bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, bool floatOutput,
                  juce::String& problem);

    // Every planned target has been written: finishes them all, and only if
    // all are complete, puts them in place. `problem` names the file that failed.
    bool commit(juce::String& problem);

    // Removes every temporary (also done on destruction).
    void abandon();

private:
    struct Planned
    {
        juce::File file;
        juce::String option;
        Files::Target target;
        std::unique_ptr<Files::PendingFile> pending;
    };
    struct Protected
    {
        juce::File file;
        juce::String what;
        juce::String unless;
    };
    Planned* find(const juce::File& file);

    bool force;
    std::vector<Protected> inputs;
    std::vector<Planned> planned;
};
} // namespace tonra
