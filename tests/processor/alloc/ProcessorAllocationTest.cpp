// Proves that the processor's processBlock() never touches the heap on the
// audio thread once prepared: host blocks longer than the kernel's work
// buffers, MIDI that cuts them into more sub-blocks than there is room for,
// more messages in one sub-block than there is room for, a system exclusive,
// and host automation (LINK included) arriving on the audio thread.
#include "CountingAllocator.h"

#include "processor/TonraProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
void setHostValue(TonraProcessor& p, const char* id, float value)
{
    auto* parameter = p.getTreeState().getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

void fillMidi(juce::MidiBuffer& midi, int samples, int block)
{
    midi.clear();
    for (int i = 0; i < 100; ++i) // 100 note positions: more sub-blocks than there is room for
        midi.addEvent(i % 2 == 0 ? juce::MidiMessage::noteOn(1, 60, 0.8f) : juce::MidiMessage::noteOff(1, 60),
                      (i * samples) / 100 + 1);
    for (int i = 0; i < 200; ++i) // 200 messages inside one sub-block
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), samples / 2);
    std::vector<juce::uint8> sysex(100, juce::uint8(block % 100));
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex.data(), int(sysex.size())), samples / 3);
}

TEST(ProcessorAllocations, CountingWorks)
{
    const long before = allocationCountOnThisThread();
    auto* v = new std::vector<float>(100);
    delete v;
    EXPECT_GT(allocationCountOnThisThread(), before);
}

TEST(ProcessorAllocations, NoneInsideProcessBlock)
{
    std::unique_ptr<TonraProcessor> processor(TonraProcessor::create());
    setHostValue(*processor, "TuneState", 1);
    setHostValue(*processor, "UnisonVoiceCount", 10);
    setHostValue(*processor, "VibratoAmount", 80);
    setHostValue(*processor, "Link", 1);
    const int longest = 10000;
    processor->prepareToPlay(48000.0, longest);

    juce::AudioBuffer<float> buffer(2, longest);
    juce::MidiBuffer midi;
    midi.ensureSize(64 * 1024);
    long allocations = 0;
    const int lengths[] = { longest, 1, 4097, 512, 8192, 33 };
    for (int block = 0; block < 60; ++block)
    {
        const int n = lengths[block % 6];
        buffer.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, 0.3f * std::sin(0.03f * float(block * 977 + i)));
        fillMidi(midi, n, block);

        const long before = allocationCountOnThisThread();
        // Host automation on the audio thread: the LINK rule follows the pitch here.
        setHostValue(*processor, "Pitch", float(block % 25 - 12));
        setHostValue(*processor, "CorrectionSpeed", float(block % 200));
        if (block == 30)
            setHostValue(*processor, "RealTime", 1);
        processor->processBlock(buffer, midi);
        allocations += allocationCountOnThisThread() - before;
        EXPECT_TRUE(midi.isEmpty());
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace
