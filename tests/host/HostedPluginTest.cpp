// Loads the built VST3 and LV2 through JUCE's plug-in hosting and checks what
// a host sees: name, buses, parameters, state and latency.
#include "parameters/TonraParameterList.h"
#include "support/TextRoundTrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace tonra;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const std::string& format, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    std::unique_ptr<juce::AudioPluginFormat> host;
    if (format == "VST3")
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        host->findAllTypesForFile(found, TONRA_VST3_BUNDLE);
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        const auto uris = host->searchPathsForPlugins(juce::FileSearchPath(TONRA_LV2_DIRECTORY), true, false);
        for (const auto& uri : uris)
            if (uri == TONRA_LV2_URI)
                host->findAllTypesForFile(found, uri);
        if (found.isEmpty())
            error = "LV2 plug-ins seen: " + uris.joinIntoString(", ");
    }
    if (found.isEmpty())
    {
        if (error.isEmpty())
            error = "no plug-in found";
        return nullptr;
    }
    return host->createInstanceFromDescription(*found[0], 48000.0, 512, error);
}

namespace
{
class HostedPlugin : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = loadPlugin(GetParam(), error);
        ASSERT_NE(plugin, nullptr) << error;
    }
    void TearDown() override { plugin.reset(); }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

TEST_P(HostedPlugin, NameAndBuses)
{
    EXPECT_EQ(plugin->getName(), "QUARVO Tonra");
    EXPECT_EQ(plugin->getBusCount(true), 1);
    EXPECT_EQ(plugin->getBusCount(false), 1);
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE(plugin->acceptsMidi()); // MIDI notes as the correction's targets
    EXPECT_FALSE(plugin->producesMidi());
}

TEST_P(HostedPlugin, AcceptsOnlyMatchingMonoOrStereo)
{
    // The LV2 wrapper describes one layout, stereo in and out; the VST3 offers
    // mono/mono as well.
    const bool monoToo = GetParam() == "VST3";
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    for (const auto& c : { Case { Set::mono(), Set::mono(), monoToo }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Our parameter of that id as the host sees it; both wrappers add a bypass
// switch of their own, and JUCE's LV2 host lists parameters by URI.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const std::string& id)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(100) == juce::String(id))
            return p;
    return nullptr;
}

int countOwnParameters(juce::AudioPluginInstance& plugin)
{
    // A VST3 host also lists the bypass switch and, as the plug-in takes
    // MIDI, one stand-in per channel and controller (VST3 delivers pitch bend
    // and controllers as parameters); neither is ours.
    int n = 0;
    for (auto* p : plugin.getParameters())
    {
        const auto name = p->getName(100);
        n += name != "Bypass" && !name.startsWith("MIDI CC ") ? 1 : 0;
    }
    return n;
}

void runBlocks(juce::AudioPluginInstance& plugin, int blocks)
{
    plugin.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
        plugin.processBlock(buffer, midi);
}

TEST_P(HostedPlugin, ParametersWithTheirDefaultsAndTexts)
{
    TonraParameterList table;
    ASSERT_EQ(countOwnParameters(*plugin), (int) table.dspParameters.size());
    const auto& params = plugin->getParameters();
    for (size_t i = 0; i < table.dspParameters.size(); ++i)
    {
        const auto* expected = table.dspParameters[i];
        auto* p = findParameter(*plugin, expected->id);
        ASSERT_NE(p, nullptr) << expected->id;
        if (GetParam() == "VST3")
        {
            // The VST3 host keeps our order and asks us for the texts.
            EXPECT_EQ(params[(int) i], p) << expected->id << " is not at position " << i;
            const auto text = p->getText(p->getDefaultValue(), 100);
            const std::string expectedText = expected->unit == ParameterUnit::OnOff
                                                 ? (expected->defaultValue != 0.0f ? "On" : "Off")
                                                 : expected->stringFromValue(expected->defaultValue);
            EXPECT_TRUE(text.equalsIgnoreCase(juce::String(expectedText))) << expected->id << ": " << text;
        }
        else
        {
            // The LV2 description gives plain ranges; the order is checked on the Turtle itself.
            const float linear = (expected->defaultValue - expected->minValue) / (expected->maxValue - expected->minValue);
            EXPECT_NEAR(p->getDefaultValue(), linear, 2e-3f) << expected->id; // curved ranges: thousandths
        }
        EXPECT_NEAR(p->getValue(), p->getDefaultValue(), 1e-3f) << expected->id;
    }
}

// Through the VST3 the texts and their reading are ours; the LV2 host shows
// plain numbers in our units and the names of the choices.
TEST_P(HostedPlugin, TypedValuesReadBackAsShown)
{
    expectShownTextsReadBack(*plugin);
}

TEST_P(HostedPlugin, TheFirst21AsBeforeThenTheLaterOnes)
{
    const char* const ids[] = { "TuneState",  "TuneCorrection",    "Scale",       "Key",        "CorrectionSpeed",
                                "VibratoAttack", "VibratoSpeed",   "VibratoAmount", "PitchShiftingMode", "Formant",
                                "Pitch",      "Fine",              "FlattenNote", "Link",       "Stereo",
                                "UnisonVoiceCount", "UnisonDetune", "UnisonStereo", "OutputGain", "DryWet",
                                "RealTime",   "Reference",         "NoteC",       "NoteCSharp", "NoteD",
                                "NoteDSharp", "NoteE",             "NoteF",       "NoteFSharp", "NoteG",
                                "NoteGSharp", "NoteA",             "NoteASharp",  "NoteB",      "Humanize",
                                "NaturalVibrato", "MidiNotes",     "MidiChannel", "MidiBendRange" };
    ASSERT_EQ(countOwnParameters(*plugin), 39);
    const auto& params = plugin->getParameters();
    int position = 0;
    for (const char* id : ids)
    {
        auto* p = findParameter(*plugin, id);
        ASSERT_NE(p, nullptr) << id;
        // The LV2 host lists by URI; its order is checked on the Turtle.
        if (GetParam() == "VST3")
        {
            EXPECT_EQ(params[position], p) << id;
        }
        ++position;
    }

    // What the host shows for the new ones reads back as the same value.
    auto* reference = findParameter(*plugin, "Reference");
    for (float hz : { 400.0f, 415.3f, 432.0f, 440.0f, 442.5f, 466.2f, 480.0f })
    {
        const float v = (hz - 400.0f) / 80.0f;
        const auto text = reference->getText(v, 100);
        EXPECT_NEAR(reference->getValueForText(text), v, 1e-3f) << text;
    }
    EXPECT_NEAR(reference->getDefaultValue(), 0.5f, 1e-6f);
    for (const char* id : { "NoteC", "NoteFSharp", "NoteB" })
    {
        auto* note = findParameter(*plugin, id);
        for (float v : { 0.0f, 1.0f })
            EXPECT_EQ(note->getValueForText(note->getText(v, 100)), v) << id << " " << note->getText(v, 100);
        EXPECT_EQ(note->getDefaultValue(), 1.0f) << id;
    }
    // Humanize 0 to 100 %, NaturalVibrato -100 to 100 %, both at 0 %.
    auto* humanize = findParameter(*plugin, "Humanize");
    auto* natural = findParameter(*plugin, "NaturalVibrato");
    EXPECT_NEAR(humanize->getDefaultValue(), 0.0f, 1e-6f);
    EXPECT_NEAR(natural->getDefaultValue(), 0.5f, 1e-6f);
    for (float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        for (auto* p : { humanize, natural })
            EXPECT_NEAR(p->getValueForText(p->getText(v, 100)), v, 1e-3f) << p->getName(100) << " " << p->getText(v, 100);
}

TEST_P(HostedPlugin, StateRestoresEveryParameter)
{
    TonraParameterList table;
    juce::Random random(42);
    std::map<std::string, float> written;
    for (const auto* dsp : table.dspParameters)
    {
        auto* p = findParameter(*plugin, dsp->id);
        ASSERT_NE(p, nullptr) << dsp->id;
        float v;
        if (dsp->unit == ParameterUnit::Integer || dsp->unit == ParameterUnit::OnOff || dsp->id == "Pitch")
        {
            const int k = random.nextInt(juce::Range<int>(int(dsp->minValue), int(dsp->maxValue) + 1));
            v = (float(k) - dsp->minValue) / (dsp->maxValue - dsp->minValue);
        }
        else
        {
            v = std::round(random.nextFloat() * 1000.0f) / 1000.0f; // a legal step of every host range
        }
        p->setValueNotifyingHost(v);
        written[dsp->id] = v;
    }
    runBlocks(*plugin, 4);
    juce::MemoryBlock state;
    plugin->getStateInformation(state);

    juce::String error;
    auto second = loadPlugin(GetParam(), error);
    ASSERT_NE(second, nullptr) << error;
    second->setStateInformation(state.getData(), (int) state.getSize());
    runBlocks(*second, 4); // the LV2 wrapper reports restored values from its audio callback
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    juce::MemoryBlock again;
    second->getStateInformation(again);
    EXPECT_EQ(again, state) << "a restored instance saves a different state";
    for (const auto& [id, value] : written)
        EXPECT_NEAR(findParameter(*second, id)->getValue(), value, 2e-3f) << id;
}

TEST_P(HostedPlugin, ProcessesAndReportsLatency)
{
    plugin->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, 0.25f * std::sin(0.05f * float(block * 512 + i)));
        plugin->processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
    }
    for (int wait = 0; wait < 100 && plugin->getLatencySamples() != 2048; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10); // latency changes reach hosts there
    EXPECT_EQ(plugin->getLatencySamples(), 2048);

    // Real-time mode: no latency.
    for (auto* p : plugin->getParameters())
        if (p->getName(100) == "RealTime")
            p->setValueNotifyingHost(1.0f);
    // The plug-in tells the host from its message-thread timer; an LV2 host
    // hears of it in the next block, so playback goes on meanwhile.
    for (int wait = 0; wait < 100 && plugin->getLatencySamples() != 0; ++wait)
    {
        plugin->processBlock(buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    EXPECT_EQ(plugin->getLatencySamples(), 0);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedPlugin, ::testing::Values("VST3", "LV2"),
                         [](const ::testing::TestParamInfo<std::string>& format) { return format.param; });
} // namespace
