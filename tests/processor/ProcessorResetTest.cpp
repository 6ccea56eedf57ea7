// Same state and same input give the same samples: prepareToPlay and reset()
// return the processor and its DSP to what a fresh instance is, whatever
// played before, so an offline bounce is the same every time.
#include "processor/TonraProcessor.h"

#include "support/AudioRuns.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

using namespace tonra;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<TonraProcessor> makeProcessor()
{
    return std::unique_ptr<TonraProcessor>(TonraProcessor::create());
}

// Random settings of every parameter, with the features that keep state
// (unison, vibrato, correction, real-time mode) forced on or off by the case.
juce::MemoryBlock randomState(unsigned seed, bool realTime)
{
    auto processor = makeProcessor();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    auto set = [&](const juce::String& id, float plain) {
        auto* p = processor->getTreeState().getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    };
    for (auto* p : static_cast<juce::AudioProcessor&>(*processor).getParameters())
        p->setValueNotifyingHost(u(rng));
    set("TuneState", 1.0f);
    set("UnisonVoiceCount", float(3 + seed % 8));
    set("VibratoAmount", 40.0f + 60.0f * u(rng));
    set("VibratoAttack", 300.0f * u(rng));
    set("DryWet", 50.0f + 50.0f * u(rng));
    set("OutputGain", -6.0f);
    set("RealTime", realTime ? 1.0f : 0.0f);
    processor->timerCallback();
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    return state;
}

TEST(ProcessorReset, SameStateAndInputGiveTheSameSamples)
{
    const auto input = noise(1, int(rate) * 2);
    const auto other = noise(2, int(rate) + 333);
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        const bool realTime = seed % 3 == 0;
        SCOPED_TRACE(testing::Message() << "seed " << seed << (realTime ? ", real-time" : ""));
        const auto state = randomState(seed, realTime);

        auto first = makeProcessor();
        first->setStateInformation(state.getData(), int(state.getSize()));
        first->prepareToPlay(rate, blockSize);
        const auto reference = play(*first, input, blockSize);

        // Other audio, then a prepare: the same again.
        play(*first, other, blockSize);
        first->prepareToPlay(rate, blockSize);
        EXPECT_EQ(differingSamples(play(*first, input, blockSize), reference), 0) << "after prepareToPlay";

        // Other audio, then a reset, as hosts do when playback stops.
        play(*first, other, blockSize);
        first->reset();
        EXPECT_EQ(differingSamples(play(*first, input, blockSize), reference), 0) << "after reset()";

        // A fresh instance from the same state, and one from the state saved again.
        auto second = makeProcessor();
        second->setStateInformation(state.getData(), int(state.getSize()));
        second->prepareToPlay(rate, blockSize);
        EXPECT_EQ(differingSamples(play(*second, input, blockSize), reference), 0) << "in a fresh instance";

        juce::MemoryBlock saved;
        first->getStateInformation(saved);
        auto third = makeProcessor();
        third->setStateInformation(saved.getData(), int(saved.getSize()));
        third->prepareToPlay(rate, blockSize);
        EXPECT_EQ(differingSamples(play(*third, input, blockSize), reference), 0) << "from the state saved again";
    }
}
} // namespace
