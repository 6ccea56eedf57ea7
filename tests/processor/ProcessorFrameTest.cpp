/*
 * Tests the effect processor frame that sits between a host and a DSP kernel. It covers how a host
 * block is cut into kernel calls at MIDI events, how kernel latency reaches the host, which bus
 * layouts are accepted, and the fixed settings shown to a host. RecordingKernel and
 * RecordingProcessor wrap the frame and log each process call (frames, start offset, bus) and the
 * size of each batch of MIDI messages handed over, so a test can compare both logs with expected
 * lists.
 */
#include "dsp/TonraDSPKernel.h"
#include "presets/PresetManager.h"
#include "presets/PresetParser.h"
#include "processor/EffectProcessor.h"
#include "processor/TonraProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace tonra;

namespace
{
// One logged kernel call: the frame count, the offset into the host block and the bus index.
struct Call
{
    unsigned long frames, start;
    long bus;
    bool operator==(const Call& o) const { return frames == o.frames && start == o.start && bus == o.bus; }
};

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << "(" << c.frames << " from " << c.start << " bus " << c.bus << ")";
}

// A kernel with the full parameter list but no sound processing. It passes each call on to the
// base class and logs it; latency is returned by getLatency, so a test can change it between
// blocks.
class RecordingKernel : public FilterDSPKernel
{
public:
    RecordingKernel()
    {
        allocParameters(new TonraParameterList());
        initParameters();
    }
    void clear() override {}
    void updateParameter(unsigned long, float) override {}
    int getLatency() override { return latency; }
    void process(unsigned long frames, unsigned long start, long bus) override
    {
        FilterDSPKernel::process(frames, start, bus);
        calls.push_back({ frames, start, bus });
    }
    std::vector<Call> calls;
    int latency = 0;
};

class RecordingProcessor : public EffectProcessor
{
public:
    // Wraps the kernel with a bare PresetManager and a fixed stereo in/out layout.
    explicit RecordingProcessor(RecordingKernel* k)
        : EffectProcessor(k, "test", new PresetManager(), stereoBuses()), recorder(k)
    {
    }
    static BusesProperties stereoBuses()
    {
        return BusesProperties()
            .withInput("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput("Output", juce::AudioChannelSet::stereo(), true);
    }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void handleMidiMessages(const std::vector<juce::MidiMessage>& messages) override
    {
        EffectProcessor::handleMidiMessages(messages);
        // One entry per handover, even an empty one; a block cut only for its length still logs a
        // single 0.
        messageCounts.push_back(messages.size());
    }
    RecordingKernel* recorder;
    std::vector<size_t> messageCounts;
};

struct MidiEvent
{
    int position;
    juce::MidiMessage message;
};

struct SubBlockCase
{
    const char* name;
    int samples;
    std::vector<MidiEvent> events;
    std::vector<Call> expectedCalls;
    std::vector<size_t> expectedMessageCounts;
};

TEST(ProcessorFrame, CutsHostBlocksIntoSubBlocks)
{
    const auto on = [](int n) { return juce::MidiMessage::noteOn(1, n, 0.8f); };
    const auto off = [](int n) { return juce::MidiMessage::noteOff(1, n); };
    // Each case lists where events sit, the kernel calls expected and the message count per
    // handover. Calls hold at most 4096 frames, so 10000 gives 4096 + 4096 + 1808. A note splits
    // the block at its position and goes with the call starting there. The controller at 100 does
    // not split, so the call from 64 gets two messages and runs 136 frames to the note off at 200.
    // Position 900 in a 512 block is clamped to 511. A note-on with velocity 0 splits like a note
    // off.
    const std::vector<SubBlockCase> cases = {
        { "no MIDI", 512, {}, { { 512, 0, 0 } }, { 0 } },
        { "long host block", 10000, {}, { { 4096, 0, 0 }, { 4096, 4096, 0 }, { 1808, 8192, 0 } }, { 0 } },
        { "two notes on one sample", 512, { { 64, on(60) }, { 64, on(64) } }, { { 64, 0, 0 }, { 448, 64, 0 } }, { 0, 2 } },
        { "note at zero joins the first block", 512, { { 0, on(60) } }, { { 512, 0, 0 } }, { 1 } },
        { "controller between notes",
          512,
          { { 64, on(60) }, { 100, juce::MidiMessage::controllerEvent(1, 1, 5) }, { 200, off(60) } },
          { { 64, 0, 0 }, { 136, 64, 0 }, { 312, 200, 0 } },
          { 0, 2, 1 } },
        { "position past the end is clamped", 512, { { 900, on(60) } }, { { 511, 0, 0 }, { 1, 511, 0 } }, { 0, 1 } },
        { "velocity zero counts as a note off", 256, { { 32, on(60).withTimeStamp(0) }, { 128, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0) } },
          { { 32, 0, 0 }, { 96, 32, 0 }, { 128, 128, 0 } }, { 0, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        auto* kernel = new RecordingKernel();
        RecordingProcessor processor(kernel);
        processor.prepareToPlay(48000, c.samples);
        juce::AudioBuffer<float> buffer(2, c.samples);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& e : c.events)
            midi.addEvent(e.message, e.position);
        processor.processBlock(buffer, midi);
        EXPECT_EQ(kernel->calls, c.expectedCalls) << c.name;
        EXPECT_EQ(processor.messageCounts, c.expectedMessageCounts) << c.name;
        // The frame consumes the host's MIDI buffer and leaves it empty.
        EXPECT_TRUE(midi.isEmpty()) << c.name;
    }
}

// Counts the host's latency notifications and the threads they came from.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (!details.latencyChanged)
            return;
        ++notifications;
        // Counts every latency notice that did not arrive on the message thread.
        offMessageThread += juce::MessageManager::existsAndIsCurrentThread() ? 0 : 1;
    }
    int notifications = 0;
    int offMessageThread = 0;
};

TEST(ProcessorFrame, ReportsLatencyChangesFromTheMessageThreadOnly)
{
    auto* kernel = new RecordingKernel();
    kernel->latency = 2048;
    RecordingProcessor processor(kernel);
    LatencyListener listener;
    processor.addListener(&listener);
    processor.prepareToPlay(48000, 256);
    EXPECT_EQ(processor.getLatencySamples(), 2048);
    // prepareToPlay reports the kernel's 2048 straight away, as one notification.
    EXPECT_EQ(listener.notifications, 1);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int latency : { 2048, 0, 4096 })
    {
        kernel->latency = latency;
        // Blocks on another thread, as a host's audio thread plays them.
        std::thread audio([&] {
            for (int block = 0; block < 20; ++block)
                processor.processBlock(buffer, midi);
        });
        audio.join();
        // The timer tick on this thread is where a latency the audio thread picked up is reported
        // to the host.
        processor.timerCallback();
        EXPECT_EQ(processor.getLatencySamples(), latency);
    }
    // Three changes (the first block of 2048 changed nothing), none from the audio thread.
    EXPECT_EQ(listener.notifications, 3);
    EXPECT_EQ(listener.offMessageThread, 0);
    processor.removeListener(&listener);
}

TEST(ProcessorFrame, BusLayouts)
{
    auto processor = std::unique_ptr<TonraProcessor>(TonraProcessor::create());
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool supported;
    };
    // Only matching mono or stereo pairs pass; mixed widths, 5.1 and a disabled input are refused.
    for (const auto& c : { Case { Set::mono(), Set::mono(), true }, Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::mono(), Set::stereo(), false }, Case { Set::stereo(), Set::mono(), false },
                           Case { Set::create5point1(), Set::create5point1(), false },
                           Case { Set::disabled(), Set::stereo(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor->checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(ProcessorFrame, HostFacingSettings)
{
    auto processor = std::unique_ptr<TonraProcessor>(TonraProcessor::create());
    EXPECT_EQ(processor->getName(), "QUARVO Tonra");
    EXPECT_TRUE(processor->acceptsMidi()); // MIDI notes as the correction's targets
    EXPECT_FALSE(processor->producesMidi());
    EXPECT_FALSE(processor->isMidiEffect());
    EXPECT_FALSE(processor->supportsMPE());
    EXPECT_EQ(processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    // A single program, named Default.
    EXPECT_EQ(processor->getProgramName(0), "Default");
    EXPECT_TRUE(processor->hasEditor());
    EXPECT_EQ(processor->getProductId(), "tonra");
}

TEST(ProcessorFrame, MonoLayoutProcessesInPlace)
{
    auto processor = std::unique_ptr<TonraProcessor>(TonraProcessor::create());
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    // Switches to one channel in and out before preparing.
    ASSERT_TRUE(processor->setBusesLayout(mono));
    processor->prepareToPlay(44100, 512);
    juce::AudioBuffer<float> buffer(1, 512);
    for (int i = 0; i < 512; ++i)
        buffer.setSample(0, i, std::sin(float(i) * 0.1f) * 0.5f);
    juce::MidiBuffer midi;
    // Twenty blocks of a sine in one buffer that serves as both input and output; every sample
    // must stay finite.
    for (int b = 0; b < 20; ++b)
        processor->processBlock(buffer, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
}
} // namespace
