#pragma once

#include "Renderer.h"

namespace tonra
{
// Reading the input audio without believing its header further than the
// file holds it. A header can claim gigabytes of data in a 4 KB file, or a
// rate of two billion frames a second; JUCE's readers allocate and pad with
// silence whatever the header says. Here:
// - only regular files are read;
// - the frames of a WAV or AIFF file are counted from the bytes that follow
//   its data chunk's start, those of a FLAC or Ogg Vorbis file by decoding it
//   once; a file that holds fewer frames than its header announces is read
//   as far as it goes, with a warning that says so;
// - rates outside 8 kHz to 384 kHz are refused;
// - a well-formed file in an encoding JUCE does not read (64-bit float WAV,
//   compressed AIFF-C, ...) is refused as an unsupported format, by name.
namespace AudioInput
{
constexpr double lowestRate = 8000.0;
constexpr double highestRate = 384000.0;

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    juce::StringArray warnings;
};

// Reads `file` into `audio`; on failure the outcome carries exit code 3 and
// the message.
Render::Outcome read(const juce::File& file, Audio& audio);

// What a file's header says about its layout, for the formats whose data
// can be measured in bytes, and what it is when JUCE cannot read it.
struct Header
{
    juce::String container;  // "WAV", "AIFF", "AIFF-C", "FLAC", "Ogg", "MP3", or empty when not recognised
    juce::int64 dataOffset = -1; // where the sample data starts (WAV, AIFF), -1 when not found
    juce::String unsupported;    // a well-formed file's encoding that is not read, e.g. "64-bit float WAV"
};
Header inspect(const juce::File& file);
} // namespace AudioInput
} // namespace tonra
