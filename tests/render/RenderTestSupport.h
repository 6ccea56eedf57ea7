#pragma once

// Running tonra-render as users do, as a process over real files, and
// telling afterwards whether any file it was not meant to write changed.

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sys/stat.h>

namespace tonra
{
namespace rendertest
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// `fileSizeLimit` (bytes, 0 for none) stands in for a full disk.
inline Run runRenderer(const juce::StringArray& arguments, juce::int64 fileSizeLimit = 0)
{
    juce::StringArray command;
    if (fileSizeLimit > 0)
        command.addArray({ "prlimit", "--fsize=" + juce::String(fileSizeLimit) });
    command.add(TONRA_RENDER_EXECUTABLE);
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command))
        return {};
    Run run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

inline juce::AudioBuffer<float> makeSignal(int channels, int length, double rate = 48000.0)
{
    juce::AudioBuffer<float> audio(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            audio.setSample(c, i, 0.3f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * float(i) / float(rate)));
    return audio;
}

inline void writeAudio(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                       double rate, int bits)
{
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(file), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE(writer, nullptr);
    writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

inline void writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::WavAudioFormat wav;
    writeAudio(wav, file, audio, rate, bits);
}

inline std::unique_ptr<juce::AudioFormatReader> openAudio(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

// Every name in a folder (hidden ones too) with what it is and holds.
inline std::map<juce::String, juce::String> snapshot(const juce::File& folder)
{
    std::map<juce::String, juce::String> result;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
    {
        struct stat info {};
        ::lstat(f.getFullPathName().toRawUTF8(), &info);
        juce::String what = juce::String((int) (info.st_mode & S_IFMT));
        if (S_ISREG(info.st_mode))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData(bytes);
            what << ":" << bytes.toBase64Encoding();
        }
        result[f.getFileName()] = what;
    }
    return result;
}

// What changed between two snapshots: "+name" added, "-name" removed, "~name" changed.
inline juce::StringArray changes(const std::map<juce::String, juce::String>& before,
                                 const std::map<juce::String, juce::String>& after)
{
    juce::StringArray result;
    for (const auto& [name, what] : after)
    {
        const auto old = before.find(name);
        if (old == before.end())
            result.add("+" + name);
        else if (old->second != what)
            result.add("~" + name);
    }
    for (const auto& [name, what] : before)
        if (after.count(name) == 0)
            result.add("-" + name);
    return result;
}
} // namespace rendertest
} // namespace tonra
