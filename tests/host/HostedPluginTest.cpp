// Loads the built VST3 and LV2 through JUCE's plug-in hosting and checks what
// a host sees: name, buses, parameters, state and latency.
#include "parameters/TonraParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace
{
struct Format
{
    const char* name;
};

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
                host->findAllTypesForFile(found, uri), std::cerr << "types for " << uri << ": " << found.size() << "\n";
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
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
}

TEST_P(HostedPlugin, AcceptsOnlyMatchingMonoOrStereo)
{
    if (GetParam() != "VST3")
        GTEST_SKIP() << "the LV2 wrapper offers a single stereo layout";
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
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

TEST_P(HostedPlugin, ParametersInTableOrderWithDefaultsAndTexts)
{
    TonraParameterList table;
    const auto& params = plugin->getParameters();
    ASSERT_EQ(params.size(), (int) table.dspParameters.size());
    for (size_t i = 0; i < table.dspParameters.size(); ++i)
    {
        const auto* expected = table.dspParameters[i];
        auto* p = params[(int) i];
        EXPECT_EQ(p->getName(100), juce::String(expected->id)) << i;
        // The default's text, as the host shows it.
        const auto defaultText = p->getText(p->getDefaultValue(), 100);
        std::string expectedText;
        if (expected->unit == ParameterUnit::OnOff)
            expectedText = expected->defaultValue != 0.0f ? "On" : "Off";
        else
            expectedText = expected->stringFromValue(expected->defaultValue);
        EXPECT_TRUE(defaultText.equalsIgnoreCase(juce::String(expectedText))) << expected->id << ": " << defaultText;
        EXPECT_NEAR(p->getValue(), p->getDefaultValue(), 1e-4f) << expected->id;
    }
}

TEST_P(HostedPlugin, StateRestoresEveryParameter)
{
    auto& params = plugin->getParameters();
    juce::Random random(42);
    std::vector<float> written;
    for (auto* p : params)
    {
        const float v = random.nextFloat();
        p->setValueNotifyingHost(v);
        written.push_back(p->getValue());
    }
    juce::MemoryBlock state;
    plugin->getStateInformation(state);

    juce::String error;
    auto second = loadPlugin(GetParam(), error);
    ASSERT_NE(second, nullptr) << error;
    second->setStateInformation(state.getData(), (int) state.getSize());
    // Hosts apply state on the message thread; let queued updates land.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    auto& restored = second->getParameters();
    for (int i = 0; i < restored.size(); ++i)
        EXPECT_NEAR(restored[i]->getValue(), written[(size_t) i], 2e-3f) << restored[i]->getName(100);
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
    const int latency = plugin->getLatencySamples();
    EXPECT_TRUE(latency == 0 || latency == 2048) << latency;
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedPlugin, ::testing::Values("VST3", "LV2"),
                         [](const auto& info) { return info.param; });
} // namespace
