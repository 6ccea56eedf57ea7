/*
 * Runs an audio file through the plug-in's processor the way a host would, and can write the
 * plug-in state, a pitch CSV and a pitch plot alongside the rendered audio. renderFile checks
 * every output path with OutputFiles and reads an optional state file, the audio and any MIDI
 * file. It then builds a processor with makeProcessor, which applies state, preset and settings in
 * that order before prepareToPlay. process feeds the processor block by block, and each output is
 * written and committed only after all writes succeed. saveState and detectKey reuse the same
 * state reading and processor setup without rendering, while findPreset, qualifiedName and
 * printable shape names and messages for the terminal.
 */
#include "Renderer.h"

#include "AudioInput.h"
#include "KeyDetection.h"
#include "MidiInput.h"
#include "OutputFiles.h"
#include "ParameterSettings.h"
#include "PitchEstimate.h"
#include "PitchPlot.h"
#include "files/FileReading.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetManager.h"

#include <cmath>

namespace tonra
{
namespace Render
{
namespace
{
// Two decimals and a unit, so 3.14159 becomes "3.14 s".
juce::String seconds(double s)
{
    return juce::String(s, 2) + " s";
}

// Empty when the preset has no directory, in which case qualifiedName yields "/NAME".
juce::String directoryName(const Preset& preset)
{
    return preset.directory != nullptr ? juce::String(preset.directory->name) : juce::String();
}
} // namespace

// Walks the string one code point at a time. C0 controls, DEL and the C1 range 0x80–0x9f become
// upper-case hex padded to two digits, so ESC gives "\x1B" and a newline gives "\x0A". Everything
// from 0xa0 upward, including accented letters, is copied unchanged.
juce::String printable(const juce::String& text)
{
    juce::String shown;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            shown << "\\x" << juce::String::toHexString((int) c).toUpperCase().paddedLeft('0', 2);
        else
            shown << juce::String::charToString(c);
    }
    return shown;
}

// The default preset shows its bare name. Every other preset shows directory and name joined by a
// slash, matching what findPreset accepts.
juce::String qualifiedName(const Preset& preset)
{
    if (preset.isDefault())
        return preset.name;
    return directoryName(preset) + "/" + preset.name;
}

// The query is trimmed and upper-cased, then compared with both each preset's bare name and its
// qualified name. Either form can match, and the same preset is counted once because the two tests
// are joined by "or" per preset.
Preset* findPreset(PresetManager& manager, const juce::String& name, juce::String& error, int& exitCode)
{
    const auto wanted = name.trim().toUpperCase();
    std::vector<Preset*> found;
    {
        // The preset list is only read while the lock is held. The lock is released before any
        // message is built, and the returned pointer is used after release.
        std::lock_guard<std::mutex> guard(manager.presetListLock);
        for (auto* preset : manager.presets)
            if (preset->name == wanted || qualifiedName(*preset) == wanted)
                found.push_back(preset);
    }
    // Exactly one match is success. No match or several matches both set exitCode to usageError
    // and return null.
    if (found.size() == 1)
        return found.front();

    exitCode = usageError;
    if (found.empty())
    {
        error = "unknown preset \"" + name + "\" (tonra-render --list-presets lists them)";
        return nullptr;
    }
    juce::StringArray names;
    for (auto* preset : found)
        names.add(qualifiedName(*preset));
    // If "TAKE" matches FACTORY/TAKE and USER/TAKE, the message lists both and suggests
    // "FACTORY/TAKE", the first qualified name, as the form to use.
    error = "\"" + name + "\" names " + juce::String((int) found.size()) + " presets: " + names.joinIntoString(", ")
            + "; give the folder too, as in \"" + names[0] + "\"";
    return nullptr;
}

// Returns null with error and exitCode filled on any failure. The layout is mono for exactly one
// channel and stereo for every other count, including counts above two.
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

    // An empty block means no --state was given, so the processor keeps its own starting values.
    if (!state.isEmpty())
        processor->setStateInformation(state.getData(), (int) state.getSize());

    if (preset.isNotEmpty())
    {
        auto& manager = *processor->getPresetManager();
        auto* chosen = findPreset(manager, preset, error, exitCode);
        if (chosen == nullptr)
            return nullptr;
        // A non-empty problem means the preset's data cannot be loaded. That is reported as
        // inputError instead of letting setPreset fall back to defaults under the preset's name.
        const auto problem = manager.problemReading(chosen);
        if (problem.isNotEmpty())
        {
            // Names the preset's file path when it has one; otherwise the message reads "it"
            // followed by the problem.
            error = "cannot read the preset " + qualifiedName(*chosen) + ": "
                    + (chosen->file != juce::File() ? chosen->file.getFullPathName() + " " : juce::String("it ")) + problem;
            exitCode = inputError;
            return nullptr;
        }
        // A state restored just before may have made this preset current
        // without its values: the preset asked for is loaded all the same.
        {
            std::lock_guard<std::mutex> guard(manager.presetListLock);
            manager.currentPreset = nullptr;
        }
        manager.setPreset(chosen);
    }

    auto* list = processor->getKernel()->getParameters();
    // Assignments are applied in command-line order, so a later assignment to the same parameter
    // overrides an earlier one.
    for (const auto& assignment : settings)
    {
        // resolve writes the reason into error. The first assignment that fails stops setup with
        // usageError, and no later settings are applied.
        const auto resolved = ParameterSettings::resolve(*list, assignment, error);
        if (!resolved)
        {
            exitCode = usageError;
            return nullptr;
        }
        auto* host = processor->getTreeState().getParameter(resolved->parameter->id);
        // hostValue is in the parameter's own units; convertTo0to1 maps it to the normalised value
        // that setValueNotifyingHost expects.
        host->setValueNotifyingHost(host->convertTo0to1(resolved->hostValue));
    }

    // As a host does: the settings are in place before playback starts.
    processor->prepareToPlay(sampleRate, blockSize);
    return processor;
}

// Feeds length + latency frames so the tail still inside the processor is flushed out by zero
// padding. Each output frame is stored latency frames earlier. Example: length 1000, latency 64
// and block 512 give total 1064 in blocks of 512, 512 and 40. The first 64 output frames are
// dropped, and output frame 1063 lands at sample 999.
void process(TonraProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize,
             const std::function<void(double)>& progress, const std::vector<TimedMidi>& events)
{
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    const int latency = processor.getKernel()->getLatency();
    const int64_t total = int64_t(length) + latency;

    // work is sized once at blockSize and reused. Each pass wraps only its first n frames, so the
    // final short block reaches processBlock with n frames rather than blockSize.
    juce::AudioBuffer<float> work(channels, blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> output(channels, length);
    size_t nextEvent = 0;

    for (int64_t position = 0; position < total; position += blockSize)
    {
        const int n = int(std::min<int64_t>(blockSize, total - position));
        midi.clear();
        // events must be in sample order, because the scan resumes from nextEvent and never looks
        // back. An event whose sample lies before the block start goes at offset 0.
        for (; nextEvent < events.size() && events[nextEvent].sample < position + n; ++nextEvent)
            midi.addEvent(events[nextEvent].message, int(std::max<int64_t>(0, events[nextEvent].sample - position)));
        for (int c = 0; c < channels; ++c)
        {
            float* w = work.getWritePointer(c);
            for (int i = 0; i < n; ++i)
            {
                const int64_t at = position + i;
                w[i] = at < length ? audio.getSample(c, int(at)) : 0.0f;
            }
        }
        // block borrows work's channel pointers, so processBlock writes into work in place, and
        // work is read back below.
        juce::AudioBuffer<float> block(work.getArrayOfWritePointers(), channels, n);
        processor.processBlock(block, midi);

        for (int c = 0; c < channels; ++c)
        {
            const float* w = work.getReadPointer(c);
            for (int i = 0; i < n; ++i)
            {
                // Subtracting the latency aligns output with input. Frames that would land before
                // 0 or past the end are discarded.
                const int64_t at = position + i - latency;
                if (at >= 0 && at < length)
                    output.setSample(c, int(at), w[i]);
            }
        }

        // On the last block position + n equals total, so the final report is exactly 1.0.
        if (progress)
            progress(double(position + n) / double(total));
    }
    // The processed copy replaces the caller's audio, keeping its existing allocation where it
    // can.
    audio.makeCopyOf(output, true);
}

// One row per analysis frame, with time at four decimals and pitches at three. Frames without
// pitch appear as the trace's own value, such as -1500.000. Rows are indexed by seconds, so input
// and output must be at least as long.
juce::String pitchCsv(const PitchTrace& trace)
{
    juce::String text = "time_s,input_pitch,output_pitch\n";
    for (size_t i = 0; i < trace.seconds.size(); ++i)
        text << juce::String(trace.seconds[i], 4) << "," << juce::String(trace.input[i], 3) << ","
             << juce::String(trace.output[i], 3) << "\n";
    return text;
}

// The read is capped at maximumStateBytes. A missing file gets its own message, and other read
// problems are appended to the path.
bool readState(const juce::File& file, juce::MemoryBlock& state, juce::String& error, juce::StringArray& warnings)
{
    const auto read = Files::readRegularFile(file, PluginProcessor::maximumStateBytes);
    if (!read.ok)
    {
        error = read.problem == "does not exist" ? "no such state file: " + file.getFullPathName()
                                                 : "the state file " + file.getFullPathName() + " " + read.problem;
        return false;
    }
    juce::String problem;
    auto xml = TonraProcessor::parseState(read.data.getData(), (int) read.data.getSize(), &problem);
    if (xml == nullptr)
    {
        error = file.getFullPathName() + " is not a QUARVO Tonra state (it " + problem + ")";
        return false;
    }
    TonraParameterList parameters;
    const auto defaults = [](const Parameter& p) { return p.defaultValue; };
    // Each value the plug-in would not take as it stands becomes a warning prefixed with the file
    // name. The repaired XML is discarded; state receives the original bytes, which makeProcessor
    // later passes to setStateInformation.
    for (const auto& note : PluginProcessor::repairStateValues(*xml, parameters, defaults))
        warnings.add(file.getFileName() + ": " + note);
    state = read.data;
    return true;
}

// Checks the block size and the --save-state target first. It then reads the optional state and
// builds a processor only to serialise it, so nothing is rendered.
Outcome saveState(const Request& request)
{
    if (request.blockSize < 1 || request.blockSize > largestBlock)
        return { usageError, "--block must be between 1 and " + juce::String(largestBlock) };
    OutputFiles outputs(request.force);
    // The --state file is registered with OutputFiles before planning, so the plan for
    // --save-state is checked against it.
    outputs.protect(request.state, "state given to --state", "--save-state");
    auto problem = outputs.plan(request.saveState, "--save-state");
    if (problem.isNotEmpty())
        return { outputError, problem };

    Outcome outcome;
    juce::MemoryBlock state;
    juce::String error;
    if (request.state != juce::File() && !readState(request.state, state, error, outcome.warnings))
        return { inputError, error, outcome.warnings };
    int code = ok;
    // With no audio involved, a fixed stereo layout at 48 kHz is used.
    auto processor = makeProcessor(2, 48000.0, request.blockSize, state, request.preset, request.settings, error, code);
    if (processor == nullptr)
        return { code, error, outcome.warnings };

    juce::MemoryBlock bytes;
    processor->getStateInformation(bytes);
    if (!outputs.write(request.saveState, bytes.getData(), bytes.getSize(), problem) || !outputs.commit(problem))
        return { outputError, problem, outcome.warnings };
    outcome.message = "Wrote the plug-in state to " + request.saveState.getFullPathName();
    return outcome;
}

Outcome renderFile(const Request& request, const std::function<void(double)>& progress)
{
    if (request.blockSize < 1 || request.blockSize > largestBlock)
        return { usageError, "--block must be between 1 and " + juce::String(largestBlock) };
    if (!request.input.exists())
        return { inputError, "no such file: " + request.input.getFullPathName() };

    // Every output is checked before any work starts.
    OutputFiles outputs(request.force);
    outputs.protect(request.input, "input");
    outputs.protect(request.state, "state given to --state", "--save-state");
    const std::pair<juce::File, const char*> targets[] = {
        { request.output, "OUT" },
        { request.saveState, "--save-state" },
        { request.pitchCsv, "--pitch-csv" },
        { request.plot, "--plot" },
    };
    // Unset outputs, which compare equal to a default File, are skipped. The first planning
    // problem returns outputError before any input is read.
    for (const auto& [file, option] : targets)
    {
        if (file == juce::File())
            continue;
        const auto problem = outputs.plan(file, option);
        if (problem.isNotEmpty())
            return { outputError, problem };
    }

    Outcome outcome;
    juce::MemoryBlock state;
    juce::String error;
    if (request.state != juce::File() && !readState(request.state, state, error, outcome.warnings))
        return { inputError, error, outcome.warnings };

    // What the command line sets itself, for --midi and --key auto.
    bool setsMidiNotes = false, setsKey = false;
    {
        TonraParameterList list;
        for (const auto& assignment : request.settings)
            if (const auto resolved = ParameterSettings::resolve(list, assignment, error))
            {
                setsMidiNotes = setsMidiNotes || resolved->parameter->index == TonraParam::MidiNotes;
                setsKey = setsKey || resolved->parameter->index == TonraParam::Key
                          || resolved->parameter->index == TonraParam::Scale;
            }
        error.clear();
    }
    // Key and Scale are appended after the user's settings below, so a user value for either would
    // be silently overridden; the combination is refused instead.
    if (request.keyFromInput && setsKey)
        return { usageError, "--key auto finds Key and Scale itself: leave out --set Key and --set Scale" };

    std::vector<MidiInput::Event> midiEvents;
    if (request.midi != juce::File())
    {
        auto midiRead = MidiInput::read(request.midi, midiEvents);
        if (midiRead.exitCode != ok)
            return { midiRead.exitCode, midiRead.message, outcome.warnings };
    }

    AudioInput::Audio input;
    auto read = AudioInput::read(request.input, input);
    outcome.warnings.addArray(input.warnings);
    if (read.exitCode != ok)
        return { read.exitCode, read.message, outcome.warnings };
    auto& audio = input.samples;
    const int channels = audio.getNumChannels();
    const int length = audio.getNumSamples();
    const double sampleRate = input.sampleRate;

    auto settings = request.settings;
    juce::String keyLine;
    // A separate processor with the same state, preset and settings listens to the input. The
    // top-ranked key is added to a copy of the settings, so the rendering processor starts from
    // it.
    if (request.keyFromInput)
    {
        int code = ok;
        auto listener = makeProcessor(channels, sampleRate, request.blockSize, state, request.preset, settings, error,
                                      code);
        if (listener == nullptr)
            return { code, error, outcome.warnings };
        const auto found = KeyDetection::find(*listener, audio, request.blockSize);
        const auto problem = KeyDetection::doubt(found);
        // heard at zero or below means no usable pitch was found, which is an error. A doubt that
        // comes with some heard pitch only adds a warning naming the guess.
        if (found.heard <= 0.0)
            return { inputError,
                     "--key auto: " + problem + " in " + request.input.getFileName()
                         + "; set the key with --set Key=... --set Scale=...",
                     outcome.warnings };
        const auto& best = found.ranked.front();
        settings.add("Key=" + juce::String(best.key));
        settings.add("Scale=" + juce::String(KeyFinder::scaleIndexOf(best)));
        keyLine = "Key and Scale set to " + juce::String(best.name()) + ", found in " + request.input.getFileName()
                  + " (score " + juce::String(best.score, 2) + ")";
        if (problem.isNotEmpty())
            outcome.warnings.add("--key auto: " + problem + "; " + juce::String(best.name()) + " is a guess");
    }
    // A MIDI file says what the notes are: with no word on MIDI NOTES, only
    // the notes it holds count.
    if (request.midi != juce::File() && !setsMidiNotes)
        settings.add("MidiNotes=Only");

    int code = ok;
    auto processor = makeProcessor(channels, sampleRate, request.blockSize, state, request.preset, settings, error,
                                   code);
    if (processor == nullptr)
        return { code, error, outcome.warnings };
    // atSamples keeps only events within the audio. With 10 events read and 8 kept, the warning
    // reads "2 events after the end of the audio left out".
    const auto midi = MidiInput::atSamples(midiEvents, sampleRate, length);
    if (request.midi != juce::File() && midi.size() < midiEvents.size())
        outcome.warnings.add(request.midi.getFileName() + ": "
                             + juce::String(int(midiEvents.size() - midi.size()))
                             + (midiEvents.size() - midi.size() == 1 ? " event" : " events")
                             + " after the end of the audio left out");
    // A TuneState value below 0.5 is treated as Off.
    if (request.midi != juce::File() && processor->getParameterValue(TonraParam::TuneState) < 0.5f)
        outcome.warnings.add("TuneState is Off, so the MIDI notes correct nothing: add --set TuneState=On");

    const int latency = processor->getKernel()->getLatency();
    // The dry copy is taken only when a trace is wanted, because process overwrites audio in
    // place.
    const bool wantTrace = request.pitchCsv != juce::File() || request.plot != juce::File();
    juce::AudioBuffer<float> dry;
    if (wantTrace)
        dry.makeCopyOf(audio);
    const double started = juce::Time::getMillisecondCounterHiRes();
    process(*processor, audio, request.blockSize, progress, midi);
    // Only the processing loop is timed; reading input and writing files are excluded.
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    PitchTrace trace;
    if (wantTrace)
        trace = PitchEstimate::trace(dry, audio, sampleRate);

    // Everything is made before anything takes a real name.
    juce::String problem;
    // Writes happen in a fixed order: audio, state, CSV, then plot. The first failure skips the
    // rest, and problem carries its message.
    bool written = outputs.writeWav(request.output, audio, sampleRate, request.floatOutput, problem);
    if (written && request.saveState != juce::File())
    {
        juce::MemoryBlock bytes;
        processor->getStateInformation(bytes);
        written = outputs.write(request.saveState, bytes.getData(), bytes.getSize(), problem);
    }
    if (written && request.pitchCsv != juce::File())
    {
        const auto text = pitchCsv(trace);
        written = outputs.write(request.pitchCsv, text.toRawUTF8(), text.getNumBytesAsUTF8(), problem);
    }
    if (written && request.plot != juce::File())
    {
        // The tuning is read from the rendering processor, so the plot's grid reflects any --key
        // auto result and --set values.
        const auto png = encodePitchPlot(trace, tuningOf(*processor));
        written = outputs.write(request.plot, png.getData(), png.getSize(), problem);
    }
    if (!written || !outputs.commit(problem))
        return { outputError, problem, outcome.warnings };

    const double duration = double(length) / sampleRate;
    const auto* current = processor->getPresetManager()->currentPreset;
    juce::String summary;
    // The speed figure is duration over elapsed, so 10 s of audio processed in 2 s shows "5.0x
    // real time". An elapsed time of zero shows 0.0, and a null current preset is reported as
    // "Default".
    summary << request.input.getFileName() << ": " << seconds(duration) << " of audio in " << seconds(elapsed) << " ("
            << juce::String(elapsed > 0.0 ? duration / elapsed : 0.0, 1) << "x real time), latency of " << latency
            << " samples removed, preset " << (current != nullptr ? juce::String(current->name) : juce::String("Default"));
    if (request.midi != juce::File())
        summary << ", MIDI file " << request.midi.getFileName() << " (" << juce::String((int) midi.size())
                << (midi.size() == 1 ? " event" : " events") << " played)";
    outcome.message = keyLine.isNotEmpty() ? keyLine + "\n" + summary : summary;
    return outcome;
}

// Follows the same path as renderFile's --key auto, but with the request's settings unchanged and
// no output files planned or written.
Outcome detectKey(const Request& request)
{
    if (request.blockSize < 1 || request.blockSize > largestBlock)
        return { usageError, "--block must be between 1 and " + juce::String(largestBlock) };
    if (!request.input.exists())
        return { inputError, "no such file: " + request.input.getFullPathName() };
    Outcome outcome;
    juce::MemoryBlock state;
    juce::String error;
    if (request.state != juce::File() && !readState(request.state, state, error, outcome.warnings))
        return { inputError, error, outcome.warnings };
    AudioInput::Audio input;
    auto read = AudioInput::read(request.input, input);
    outcome.warnings.addArray(input.warnings);
    if (read.exitCode != ok)
        return { read.exitCode, read.message, outcome.warnings };

    int code = ok;
    auto processor = makeProcessor(input.samples.getNumChannels(), input.sampleRate, request.blockSize, state,
                                   request.preset, request.settings, error, code);
    if (processor == nullptr)
        return { code, error, outcome.warnings };
    const auto found = KeyDetection::find(*processor, input.samples, request.blockSize);
    const auto problem = KeyDetection::doubt(found);
    // No heard pitch is inputError. Any other doubt is a warning, and the report is still
    // returned.
    if (found.heard <= 0.0)
        return { inputError, request.input.getFileName() + ": " + problem + ", so no key can be named",
                 outcome.warnings };
    if (problem.isNotEmpty())
        outcome.warnings.add(request.input.getFileName() + ": " + problem + "; the key named is a guess");
    outcome.message = KeyDetection::report(found);
    return outcome;
}
} // namespace Render
} // namespace tonra
