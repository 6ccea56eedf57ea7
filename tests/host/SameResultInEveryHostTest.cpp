// The same phrase, preset and block size through tonra-render, the VST3 and
// the LV2 must give the same output: they run one and the same processor.
// With a MIDI file too: tonra-render plays it on the samples a host plays
// the same notes on.
#include "dsp/DemoPhrase.h"
#include "parameters/Units.h"
#include "parameters/GenericTemplates.h"
#include "parameters/TonraParameterList.h"
#include "support/MidiFileBytes.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace tonra;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const std::string& format, juce::String& error);

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
const char* const presetName = "Quant & Vib";

juce::AudioBuffer<float> stereoPhrase()
{
    const auto samples = demoPhrase().render(rate);
    juce::AudioBuffer<float> audio(2, (int) samples.size());
    for (int c = 0; c < 2; ++c)
        std::copy(samples.begin(), samples.end(), audio.getWritePointer(c));
    return audio;
}

// id -> host value, as the factory preset file stores them.
std::map<std::string, float> presetValues(const juce::File& file)
{
    TonraParameterList table;
    std::map<std::string, float> values;
    auto xml = juce::XmlDocument::parse(file);
    auto* dict = xml != nullptr ? xml->getChildByName("dict") : nullptr;
    if (dict == nullptr)
        return values;
    for (auto* key = dict->getFirstChildElement(); key != nullptr; key = key->getNextElement())
    {
        auto* value = key->getNextElement();
        if (!key->hasTagName("key") || value == nullptr)
            continue;
        const auto id = key->getAllSubText().toStdString();
        auto* p = dynamic_cast<Parameter*>(table.getParameter(id));
        if (p == nullptr)
            continue;
        const auto text = value->getAllSubText();
        values[id] = value->hasTagName("string") ? p->stringToIntValue(text.toRawUTF8()) : text.getFloatValue();
        key = value;
    }
    return values;
}

// The host's 0..1 position of a value: our curves for the VST3, which asks
// the plug-in; plain ranges for the LV2, whose description has only min/max.
float normalised(const Parameter& p, float value, bool pluginCurves)
{
    if (pluginCurves && p.inverseCurve != nullptr)
        return std::round(GenericTemplates::map(p.inverseCurve, p.minValue, p.maxValue, value) * 1000.0f) / 1000.0f;
    return (value - p.minValue) / (p.maxValue - p.minValue);
}

// The plug-in's own state blob holding exactly the preset's values, as a
// project that was saved with the preset loaded holds it.
juce::MemoryBlock pluginState(const std::map<std::string, float>& values)
{
    juce::XmlElement root("Parameters");
    root.setAttribute("PresetName", presetName);
    root.setAttribute("HasPresetBeenModified", 0);
    for (const auto& [id, value] : values)
    {
        auto* child = root.createNewChildElement("PARAM");
        child->setAttribute("id", juce::String(id));
        child->setAttribute("value", value);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

// The LV2 host keeps the plug-in's blob as a base64 text inside its Turtle
// state; parameters that travelled through the host's plain 0..1 ranges are
// rounded, a saved project is not. Put the exact blob in its place.
juce::MemoryBlock withExactValues(const juce::MemoryBlock& hostState, const std::map<std::string, float>& values)
{
    auto text = hostState.toString();
    const int key = text.indexOf(":StateString>");
    const int open = text.indexOfChar(key, '"');
    const int close = text.indexOfChar(open + 1, '"');
    EXPECT_TRUE(key >= 0 && open > key && close > open) << "unexpected LV2 state layout";
    if (key < 0 || open < 0 || close < 0)
        return hostState;
    text = text.substring(0, open + 1) + pluginState(values).toBase64Encoding() + text.substring(close);
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
}

struct HostedMidi
{
    int sample;
    juce::MidiMessage message;
};

juce::AudioBuffer<float> renderHosted(const std::string& format, const std::map<std::string, float>& values,
                                      const juce::AudioBuffer<float>& input, const std::vector<HostedMidi>& events = {})
{
    // As a DAW reopening a project: the settings arrive as the plug-in's saved
    // state, before playback starts. The state is made by a first instance that
    // received the preset's values as host automation.
    juce::String error;
    auto first = loadPlugin(format, error);
    EXPECT_NE(first, nullptr) << error;
    if (first == nullptr)
        return {};
    TonraParameterList table;
    for (const auto& [id, value] : values)
    {
        auto* p = dynamic_cast<Parameter*>(table.getParameter(id));
        for (auto* hostParameter : first->getParameters())
            if (hostParameter->getName(100) == juce::String(id))
                hostParameter->setValueNotifyingHost(normalised(*p, value, format == "VST3"));
    }
    first->prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> block(2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    first->processBlock(block, midi); // delivers the automation
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first->releaseResources();
    first.reset();
    if (format == "LV2")
        state = withExactValues(state, values);

    auto plugin = loadPlugin(format, error);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin == nullptr)
        return {};
    plugin->setStateInformation(state.getData(), (int) state.getSize());
    plugin->prepareToPlay(rate, blockSize);

    // Feed the phrase and enough silence to flush the longest latency; align
    // afterwards with the latency the plug-in reports while it plays.
    const int length = input.getNumSamples();
    const int flush = 16384;
    juce::AudioBuffer<float> raw(2, length + flush);
    for (int position = 0; position + blockSize <= length + flush; position += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample(c, i, position + i < length ? input.getSample(c, position + i) : 0.0f);
        midi.clear();
        for (const auto& e : events)
            if (e.sample >= position && e.sample < position + blockSize)
                midi.addEvent(e.message, e.sample - position);
        plugin->processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            raw.copyFrom(c, position, block, c, 0, blockSize);
    }
    // Hosts learn of a latency change through the message thread, from the
    // plug-in's timer.
    for (int wait = 0; wait < 200 && plugin->getLatencySamples() != 2048; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    const int latency = plugin->getLatencySamples();
    EXPECT_EQ(latency, 2048) << format;
    plugin->releaseResources();

    juce::AudioBuffer<float> output(2, length);
    for (int c = 0; c < 2; ++c)
        output.copyFrom(c, 0, raw, c, latency, length);
    return output;
}

float maxDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumSamples() != b.getNumSamples() || a.getNumChannels() != b.getNumChannels())
        return 1.0e9f;
    float worst = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(worst, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return worst;
}

juce::AudioBuffer<float> renderWithTheRenderer(const juce::AudioBuffer<float>& input, const juce::StringArray& extra)
{
    const auto folder = makeTemporaryFolder("tonra-same-result");
    EXPECT_TRUE(folder.isDirectory());
    const auto inFile = folder.getChildFile("phrase.wav");
    const auto outFile = folder.getChildFile("rendered.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(inFile), rate, 2, 32, {}, 0));
        EXPECT_NE(writer, nullptr);
        if (writer == nullptr)
            return {};
        writer->writeFromAudioSampleBuffer(input, 0, input.getNumSamples());
    }
    juce::StringArray arguments { TONRA_RENDER_EXECUTABLE, inFile.getFullPathName(), outFile.getFullPathName(),
                                  "--preset", presetName, "--block", juce::String(blockSize), "--float", "--quiet" };
    arguments.addArray(extra);
    juce::ChildProcess renderer;
    EXPECT_TRUE(renderer.start(arguments));
    const auto log = renderer.readAllProcessOutput();
    renderer.waitForProcessToFinish(60000);
    EXPECT_EQ(renderer.getExitCode(), 0u) << log;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(outFile));
    EXPECT_NE(reader, nullptr);
    juce::AudioBuffer<float> rendered;
    if (reader != nullptr)
    {
        rendered.setSize((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&rendered, 0, rendered.getNumSamples(), 0, true, true);
    }
    reader.reset();
    folder.deleteRecursively();
    return rendered;
}

TEST(SameResultInEveryHost, RendererVst3AndLv2Agree)
{
    const auto input = stereoPhrase();
    auto values = presetValues(juce::File(TONRA_FACTORY_PRESETS_DIR).getChildFile(juce::String(presetName) + ".tnprs"));
    ASSERT_EQ(values.size(), 21u);
    const auto rendered = renderWithTheRenderer(input, {});
    ASSERT_EQ(rendered.getNumSamples(), input.getNumSamples());

    // The preset does something: the output is not the input.
    EXPECT_GT(maxDifference(rendered, input), 0.01f);

    const float limit = float(Units::dbToGain(-120.0));
    for (const std::string format : { "VST3", "LV2" })
    {
        const auto hosted = renderHosted(format, values, input);
        EXPECT_LE(maxDifference(hosted, rendered), limit) << "the " << format << " differs from tonra-render";
    }
}

TEST(SameResultInEveryHost, AMidiFileThroughTheRendererIsTheSameMidiInEveryHost)
{
    // Tempo 120 then 80 from one second in; with running status. The
    // samples each event falls on at 48 kHz, worked out by hand.
    midifile::Track tempo;
    tempo.tempo(0, 500000).tempo(960, 750000);
    midifile::Track notes;
    notes.event(240, { 0x90, 62, 100 })   // 0.25 s: D4
        .event(600, { 62, 0 })            // 0.875 s
        .event(0, { 65, 100 })            // F4
        .event(400, { 0xe0, 0x00, 0x30 }) // 1.4375 s: bent down
        .event(0, { 0xb0, 64, 127 })      // the pedal down
        .event(0, { 0x80, 65, 0 })        // F4 stays held by the pedal
        .event(640, { 0xb0, 64, 0 })      // 2.4375 s: the pedal up, F4 released
        .event(0, { 0xe0, 0x00, 0x40 })
        .event(0, { 0x90, 57, 90 });      // A3, to the end
    const auto bytes = midifile::file(1, 480, { tempo, notes });
    const std::vector<HostedMidi> events {
        { 12000, juce::MidiMessage::noteOn(1, 62, (juce::uint8) 100) },
        { 42000, juce::MidiMessage::noteOn(1, 62, (juce::uint8) 0) },
        { 42000, juce::MidiMessage::noteOn(1, 65, (juce::uint8) 100) },
        { 69000, juce::MidiMessage::pitchWheel(1, 0x1800) },
        { 69000, juce::MidiMessage::controllerEvent(1, 64, 127) },
        { 69000, juce::MidiMessage::noteOff(1, 65, (juce::uint8) 0) },
        { 117000, juce::MidiMessage::controllerEvent(1, 64, 0) },
        { 117000, juce::MidiMessage::pitchWheel(1, 0x2000) },
        { 117000, juce::MidiMessage::noteOn(1, 57, (juce::uint8) 90) },
    };

    const auto input = stereoPhrase();
    auto values = presetValues(juce::File(TONRA_FACTORY_PRESETS_DIR).getChildFile(juce::String(presetName) + ".tnprs"));
    ASSERT_EQ(values.size(), 21u);
    values["MidiNotes"] = 2.0f; // Only, as tonra-render sets it for a MIDI file

    const auto folderFor = makeTemporaryFolder("tonra-same-midi");
    const auto midiFile = folderFor.getChildFile("notes.mid");
    midiFile.replaceWithData(bytes.data(), bytes.size());
    const auto rendered = renderWithTheRenderer(input, { "--midi", midiFile.getFullPathName() });
    folderFor.deleteRecursively();
    ASSERT_EQ(rendered.getNumSamples(), input.getNumSamples());

    // The notes do something: not what the preset alone gives.
    const auto withoutMidi = renderWithTheRenderer(input, {});
    EXPECT_GT(maxDifference(rendered, withoutMidi), 0.01f);

    const float limit = float(Units::dbToGain(-120.0));
    for (const std::string format : { "VST3", "LV2" })
    {
        const auto hosted = renderHosted(format, values, input, events);
        EXPECT_LE(maxDifference(hosted, rendered), limit) << "the " << format << " differs from tonra-render";
    }
}

} // namespace
