// Same state and same input give the same samples in a real host's hands too:
// the VST3 and the LV2, loaded through JUCE's plug-in hosting, play the same
// noise twice in one instance with a prepare (or a reset) between, and once in
// a fresh instance restored from the same state, with random settings of every
// parameter, unison, vibrato, correction and real-time mode included.
#include "parameters/TonraParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/AudioRuns.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace tonra;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin(const std::string& format, juce::String& error);

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A host's normalised value for a plain value of a parameter: the VST3 shows
// our own ranges, the LV2 plain linear ones.
float normalised(const Parameter& p, float plain, juce::AudioProcessorParameter& host, bool vst3)
{
    if (!vst3 || p.curve == nullptr)
        return (plain - p.minValue) / (p.maxValue - p.minValue);
    return host.getValueForText(juce::String(p.stringFromValue(plain)));
}

class HostedReset : public ::testing::TestWithParam<std::string>
{
};

TEST_P(HostedReset, SameStateAndInputGiveTheSameSamples)
{
    const bool vst3 = GetParam() == "VST3";
    const auto input = noise(1, int(rate) + 4 * blockSize);
    const auto other = noise(2, int(rate) / 2);
    TonraParameterList table;
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        const bool realTime = seed == 3;
        SCOPED_TRACE(testing::Message() << GetParam() << " seed " << seed << (realTime ? ", real-time" : ""));
        juce::String error;

        // The settings, as a host's automation gives them to a first instance.
        auto source = loadPlugin(GetParam(), error);
        ASSERT_NE(source, nullptr) << error;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (const auto* p : table.dspParameters)
        {
            float plain = p->minValue + u(rng) * (p->maxValue - p->minValue);
            if (p->id == "TuneState")
                plain = 1.0f;
            else if (p->id == "UnisonVoiceCount")
                plain = float(3 + seed * 2);
            else if (p->id == "VibratoAmount")
                plain = 50.0f + 40.0f * u(rng);
            else if (p->id == "RealTime")
                plain = realTime ? 1.0f : 0.0f;
            else if (p->id == "OutputGain")
                plain = -6.0f;
            if (p->unit == ParameterUnit::Integer || p->unit == ParameterUnit::OnOff)
                plain = std::round(plain);
            for (auto* host : source->getParameters())
                if (host->getName(100) == juce::String(p->id))
                    host->setValueNotifyingHost(normalised(*p, plain, *host, vst3));
        }
        source->prepareToPlay(rate, blockSize);
        play(*source, noise(3, 4 * blockSize), blockSize); // delivers the automation (the LV2 in its audio callback)
        juce::MemoryBlock state;
        source->getStateInformation(state);
        source.reset();

        auto first = loadPlugin(GetParam(), error);
        ASSERT_NE(first, nullptr) << error;
        first->setStateInformation(state.getData(), int(state.getSize()));
        first->prepareToPlay(rate, blockSize);
        const auto reference = play(*first, input, blockSize);
        EXPECT_GT(reference.getMagnitude(0, reference.getNumSamples()), 0.01f);

        // (JUCE's LV2 host makes a new LV2 instance from the saved state on
        // every prepare, as some DAWs do; the VST3 keeps its instance.)
        play(*first, other, blockSize);
        first->releaseResources();
        first->prepareToPlay(rate, blockSize);
        EXPECT_EQ(differingSamples(play(*first, input, blockSize), reference), 0) << "after a prepare";

        // A VST3 host's reset (deactivate and activate the component) reaches
        // the plug-in. An LV2 host's would be deactivate() and activate(),
        // which JUCE 7's LV2 wrapper leaves empty, and JUCE's LV2 host has no
        // reset of its own: there is nothing to check there.
        if (vst3)
        {
            play(*first, other, blockSize);
            first->reset();
            EXPECT_EQ(differingSamples(play(*first, input, blockSize), reference), 0) << "after a reset";
        }

        auto fresh = loadPlugin(GetParam(), error);
        ASSERT_NE(fresh, nullptr) << error;
        fresh->setStateInformation(state.getData(), int(state.getSize()));
        fresh->prepareToPlay(rate, blockSize);
        EXPECT_EQ(differingSamples(play(*fresh, input, blockSize), reference), 0) << "in a fresh instance";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HostedReset, ::testing::Values("VST3", "LV2"),
                         [](const ::testing::TestParamInfo<std::string>& format) { return format.param; });
} // namespace
