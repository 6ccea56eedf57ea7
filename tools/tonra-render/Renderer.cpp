#include "Renderer.h"

#include "ParameterSettings.h"
#include "PitchPlot.h"
#include "PitchEstimate.h"
#include "presets/PresetManager.h"

#include <cmath>
#include <cstdlib>

namespace Render
{
namespace
{
bool samePath(const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    if (!a.exists() || !b.exists())
        return false;
    char* ra = realpath(a.getFullPathName().toRawUTF8(), nullptr);
    char* rb = realpath(b.getFullPathName().toRawUTF8(), nullptr);
    const bool same = ra != nullptr && rb != nullptr && juce::String(ra) == juce::String(rb);
    std::free(ra);
    std::free(rb);
    return same;
}

// An existing file is replaced only with --force.
bool refusedWithoutForce(const juce::File& file, bool force, Outcome& refusal)
{
    if (!file.exists() || force)
        return false;
    refusal = { outputError, file.getFullPathName() + " exists (use --force to replace it)" };
    return true;
}

juce::String seconds(double s)
{
    return juce::String(s, 2) + " s";
}
} // namespace

std::unique_ptr<TonraProcessor> makeProcessor(int channels, double sampleRate, int blockSize,
                                              const juce::MemoryBlock& state, const juce::String& preset,
                                              const juce::StringArray& settings, juce::String& error,
                                              int& exitCode)
{
    std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);

    if (!state.isEmpty())
        processor->setStateInformation(state.getData(), (int) state.getSize());

    if (preset.isNotEmpty() && !processor->getPresetManager()->setPreset(preset, true))
    {
        error = "unknown preset \"" + preset + "\" (tonra-render --list-presets lists them)";
        exitCode = usageError;
        return nullptr;
    }

    auto* list = processor->getKernel()->getParameters();
    for (const auto& assignment : settings)
    {
        const auto resolved = ParameterSettings::resolve(*list, assignment, error);
        if (!resolved)
        {
            exitCode = usageError;
            return nullptr;
        }
        auto* host = processor->getTreeState().getParameter(resolved->parameter->id);
        host->setValueNotifyingHost(host->convertTo0to1(resolved->hostValue));
    }

    // As a host does: the settings are in place before playback starts.
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}

void process(TonraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
             const std::function<void(double)>& progress)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    const int latency = processor.getKernel()->getLatency();
    const int64_t total = int64_t(length) + latency;

    juce::AudioBuffer<float> work(channels, blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> output(channels, length);

    for (int64_t position = 0; position < total; position += blockSize)
    {
        const int n = int(std::min<int64_t>(blockSize, total - position));
        for (int c = 0; c < channels; ++c)
        {
            float* w = work.getWritePointer(c);
            for (int i = 0; i < n; ++i)
            {
                const int64_t at = position + i;
                w[i] = at < length ? audio.getSample(c, int(at)) : 0.0f;
            }
        }
        juce::AudioBuffer<float> block(work.getArrayOfWritePointers(), channels, n);
        processor.processBlock(block, midi);

        for (int c = 0; c < channels; ++c)
        {
            const float* w = work.getReadPointer(c);
            for (int i = 0; i < n; ++i)
            {
                const int64_t at = position + i - latency;
                if (at >= 0 && at < length)
                    output.setSample(c, int(at), w[i]);
            }
        }

        if (progress)
            progress(double(position + n) / double(total));
    }
    audio.makeCopyOf(output, true);
}

bool writeWav(const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate,
              bool floatOutput, juce::String& error)
{
    const auto temporary = destination.getParentDirectory().getNonexistentChildFile(
        "." + destination.getFileName() + ".partial", "", false);
    const int bits = floatOutput ? 32 : 24;
    bool written = false;
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary);
        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(
                wav.createWriterFor(stream.get(), sampleRate, (unsigned) audio.getNumChannels(), bits, {}, 0));
            if (writer != nullptr)
            {
                stream.release();
                written = writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()) && writer->flush();
            }
        }
    }

    // Read it back: a full disk or a size limit can fail the final header write.
    if (written)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::FileInputStream(temporary), true));
        written = reader != nullptr && reader->lengthInSamples == audio.getNumSamples()
                  && (int) reader->numChannels == audio.getNumChannels();
    }
    if (!written)
    {
        temporary.deleteFile();
        error = "could not write " + destination.getFullPathName() + " (disk full or not writable)";
        return false;
    }
    if (!temporary.moveFileTo(destination))
    {
        temporary.deleteFile();
        error = "could not move the finished file into place at " + destination.getFullPathName();
        return false;
    }
    return true;
}

bool writePitchCsv(const juce::File& destination, const PitchTrace& trace, juce::String& error)
{
    juce::String text = "time_s,input_pitch,output_pitch\n";
    for (size_t i = 0; i < trace.seconds.size(); ++i)
        text << juce::String(trace.seconds[i], 4) << "," << juce::String(trace.input[i], 3) << ","
             << juce::String(trace.output[i], 3) << "\n";
    if (!destination.replaceWithText(text))
    {
        error = "could not write " + destination.getFullPathName();
        return false;
    }
    return true;
}

bool readState(const juce::File& file, juce::MemoryBlock& state, juce::String& error)
{
    constexpr juce::int64 largest = 1 << 20;
    if (!file.existsAsFile())
    {
        error = "no such state file: " + file.getFullPathName();
        return false;
    }
    if (file.getSize() > largest || !file.loadFileAsData(state))
    {
        error = "cannot read the state file " + file.getFullPathName();
        return false;
    }
    if (TonraProcessor::parseState(state.getData(), (int) state.getSize()) == nullptr)
    {
        error = file.getFullPathName() + " is not a QUARVO Tonra state";
        return false;
    }
    return true;
}

namespace
{
bool writeState(TonraProcessor& processor, const juce::File& destination, juce::String& error)
{
    if (destination.isDirectory())
    {
        error = destination.getFullPathName() + " is a folder";
        return false;
    }
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    // replaceWithData writes a temporary file and moves it into place.
    if (!destination.replaceWithData(state.getData(), state.getSize()))
    {
        error = "could not write " + destination.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

Outcome saveState(const Request& request)
{
    juce::MemoryBlock state;
    juce::String error;
    if (request.state != juce::File() && !readState(request.state, state, error))
        return { inputError, error };
    Outcome refusal;
    if (refusedWithoutForce(request.saveState, request.force, refusal))
        return refusal;
    int code = ok;
    auto processor = makeProcessor(2, 48000.0, request.blockSize, state, request.preset, request.settings, error, code);
    if (processor == nullptr)
        return { code, error };
    if (!writeState(*processor, request.saveState, error))
        return { outputError, error };
    return { ok, "Wrote the plug-in state to " + request.saveState.getFullPathName() };
}

Outcome renderFile(const Request& request, const std::function<void(double)>& progress)
{
    if (!request.input.existsAsFile())
        return { inputError, "no such file: " + request.input.getFullPathName() };
    if (samePath(request.input, request.output))
        return { outputError, "the output would overwrite the input: " + request.output.getFullPathName() };
    Outcome refusal;
    if (refusedWithoutForce(request.output, request.force, refusal))
        return refusal;
    if (request.output.isDirectory())
        return { outputError, request.output.getFullPathName() + " is a folder" };
    if (!request.output.getParentDirectory().isDirectory())
        return { outputError, "no such folder: " + request.output.getParentDirectory().getFullPathName() };
    if (request.blockSize < 1 || request.blockSize > 65536)
        return { usageError, "--block must be between 1 and 65536" };
    if (request.saveState != juce::File() && refusedWithoutForce(request.saveState, request.force, refusal))
        return refusal;

    juce::MemoryBlock state;
    juce::String error;
    if (request.state != juce::File() && !readState(request.state, state, error))
        return { inputError, error };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(request.input));
    if (reader == nullptr)
        return { inputError, "cannot read " + request.input.getFullPathName()
                                 + " (not a WAV, AIFF, FLAC or Ogg Vorbis file, or damaged)" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { inputError, request.input.getFileName() + " has " + juce::String(reader->numChannels)
                                 + " channels; tonra-render takes mono or stereo" };
    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return { inputError, request.input.getFileName() + " is too long" };

    const int channels = (int) reader->numChannels;
    const int length = (int) reader->lengthInSamples;
    const double sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio(channels, length);
    if (!reader->read(&audio, 0, length, 0, true, true))
        return { inputError, "cannot read the audio of " + request.input.getFullPathName() };

    int code = ok;
    auto processor = makeProcessor(channels, sampleRate, request.blockSize, state, request.preset, request.settings,
                                   error, code);
    if (processor == nullptr)
        return { code, error };

    const int latency = processor->getKernel()->getLatency();
    const bool wantTrace = request.pitchCsv != juce::File() || request.plot != juce::File();
    juce::AudioBuffer<float> input;
    if (wantTrace)
        input.makeCopyOf(audio);
    const double started = juce::Time::getMillisecondCounterHiRes();
    process(*processor, audio, request.blockSize, progress);
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    PitchTrace trace;
    if (wantTrace)
        trace = PitchEstimate::trace(input, audio, sampleRate);

    if (!writeWav(request.output, audio, sampleRate, request.floatOutput, error))
        return { outputError, error };
    if (request.saveState != juce::File() && !writeState(*processor, request.saveState, error))
        return { outputError, error };
    if (request.pitchCsv != juce::File() && !writePitchCsv(request.pitchCsv, trace, error))
        return { outputError, error };
    if (request.plot != juce::File())
    {
        auto* key = processor->getTreeState().getRawParameterValue("Key");
        auto* scale = processor->getTreeState().getRawParameterValue("Scale");
        if (!writePitchPlot(request.plot, trace, int(key->load()), int(scale->load()), error))
            return { outputError, error };
    }

    const double duration = double(length) / sampleRate;
    const auto* current = processor->getPresetManager()->currentPreset;
    juce::String summary;
    summary << request.input.getFileName() << ": " << seconds(duration) << " of audio in " << seconds(elapsed) << " ("
            << juce::String(elapsed > 0.0 ? duration / elapsed : 0.0, 1) << "x real time), latency of " << latency
            << " samples removed, preset " << (current != nullptr ? juce::String(current->name) : juce::String("Default"));
    return { ok, summary };
}
} // namespace Render
