#include "KernelRig.h"
#include "PitchEstimate.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;
using TestRig::KernelRig;

constexpr double rate = 48000.0;

// A kernel correcting to C major at once, with the MIDI settings given.
std::unique_ptr<KernelRig> correcting(int midiNotes, int channel = 0, bool realTime = false)
{
    auto rig = std::make_unique<KernelRig>(rate);
    rig->set(TuneState, 1);
    rig->set(TuneCorrection, 100);
    rig->set(Scale, 1);
    rig->set(Key, 0);
    rig->set(CorrectionSpeed, 0);
    rig->set(MidiNotes, float(midiNotes));
    rig->set(MidiChannel, float(channel));
    rig->set(RealTime, realTime ? 1.0f : 0.0f);
    return rig;
}

struct Event
{
    size_t sample; // of the input
    uint8_t status, data1, data2;
};

// Runs the input through the kernel in blocks of 256, cut at each event as
// the processor cuts them, the event handed over before its sub-block.
std::vector<float> run(KernelRig& rig, const std::vector<float>& in, std::vector<Event> events)
{
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.sample < b.sample; });
    std::vector<float> left = in, right = in;
    BufferList bus;
    auto& k = *rig.kernel;
    size_t next = 0;
    for (size_t pos = 0; pos < in.size();)
    {
        while (next < events.size() && events[next].sample <= pos)
        {
            unsigned char data[3] = { events[next].status, events[next].data1, events[next].data2 };
            k.handleMIDIEvent(data, 0, 0);
            ++next;
        }
        size_t end = std::min(in.size(), pos + 256);
        if (next < events.size())
            end = std::min(end, events[next].sample);
        bus.channels[0] = left.data() + pos;
        bus.channels[1] = right.data() + pos;
        k.setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });
        k.process((unsigned long) (end - pos), 0, 0);
        pos = end;
    }
    return left;
}

// Median output note over [from, to) seconds of input time.
double noteOver(const std::vector<float>& out, long latency, double from, double to)
{
    std::vector<double> notes;
    for (double t = from; t + 0.04 < to; t += 0.01)
    {
        const double hz = TestPitch::estimateFrequency(out, size_t(t * rate) + size_t(latency), 1920, rate, 100.0, 1200.0);
        if (hz > 0.0)
            notes.push_back(Units::hzToNote(hz));
    }
    if (notes.empty())
        return 0.0;
    std::nth_element(notes.begin(), notes.begin() + long(notes.size() / 2), notes.end());
    return notes[notes.size() / 2];
}

std::vector<float> steadyVoice(double note, double seconds)
{
    SyntheticVoice v;
    v.silence(0.1).sustain(note, seconds).silence(0.1);
    return v.render(rate);
}

TEST(MidiNotes, ModeChannelAndHeldNotes)
{
    // The voice sings A4 + 30 cents; C major takes it to A4, a held F (on
    // channel 2) to F4, the nearest octave of F.
    const std::vector<float> in = steadyVoice(69.3, 1.0);
    const std::vector<Event> heldF = { { 0, 0x91, 65, 100 } };
    struct Case
    {
        std::string name;
        int mode;
        int channel;
        bool held;
        double expected;
    } cases[] = {
        { "Off ignores MIDI", 0, 0, true, 69.0 },
        { "Auto, a note held", 1, 0, true, 65.0 },
        { "Auto, held on the channel listened to", 1, 2, true, 65.0 },
        { "Auto, held on another channel: the scale", 1, 3, true, 69.0 },
        { "Auto, nothing held: the scale", 1, 0, false, 69.0 },
        { "Only, a note held", 2, 0, true, 65.0 },
        { "Only, nothing held: uncorrected", 2, 0, false, 69.3 },
        { "Only, held on another channel: uncorrected", 2, 5, true, 69.3 },
    };
    for (const auto& c : cases)
    {
        auto rig = correcting(c.mode, c.channel);
        const auto out = run(*rig, in, c.held ? heldF : std::vector<Event> {});
        EXPECT_NEAR(noteOver(out, rig->kernel->getLatency(), 0.4, 1.0), c.expected, 0.05) << c.name;
    }
}

TEST(MidiNotes, TheNearestOctaveOfTheNearestHeldNote)
{
    struct Case
    {
        double sung;
        std::vector<int> held;
        double expected;
    } cases[] = {
        { 70.7, { 60 }, 72.0 },      // C held: C5 is nearer than C4
        { 65.2, { 36 }, 60.0 },      // C2 held low: C4 (5.2 away) rather than C5 (6.8)
        { 63.4, { 62, 67 }, 62.0 },  // D and G: D4
        { 65.6, { 50, 79 }, 67.0 },  // D and G in other octaves: G4
    };
    for (const auto& c : cases)
    {
        std::vector<Event> events;
        for (int n : c.held)
            events.push_back({ 0, 0x90, uint8_t(n), 100 });
        auto rig = correcting(2);
        const auto out = run(*rig, steadyVoice(c.sung, 0.8), events);
        EXPECT_NEAR(noteOver(out, rig->kernel->getLatency(), 0.35, 0.8), c.expected, 0.05) << c.sung;
    }
}

TEST(MidiNotes, ANoteChangeLandsOnItsSample)
{
    // Held C4, then E4 from input sample T: the output follows on the
    // sample T is heard at, the latency later in normal mode, at once in
    // real-time mode, within one period either way.
    const std::vector<float> in = steadyVoice(62.2, 1.2);
    const size_t change = size_t(0.7 * rate);
    const std::vector<Event> events = { { 0, 0x90, 60, 100 }, { change, 0x80, 60, 0 }, { change, 0x90, 64, 100 } };
    for (bool realTime : { false, true })
    {
        auto rig = correcting(2, 0, realTime);
        const auto out = run(*rig, in, events);
        const long latency = rig->kernel->getLatency();
        EXPECT_NEAR(noteOver(out, latency, 0.35, 0.68), 60.0, 0.05);
        EXPECT_NEAR(noteOver(out, latency, 0.72, 1.2), 64.0, 0.05);
        // The first output cycle at E4: measured over short frames around T.
        double firstE = 1.0;
        for (double t = 0.65; t < 0.8; t += 0.0005)
        {
            const double hz = TestPitch::estimateFrequency(out, size_t(t * rate) + size_t(latency), 480, rate, 200.0, 500.0);
            if (hz > 0.0 && std::fabs(Units::hzToNote(hz) - 64.0) < 0.2)
            {
                firstE = t;
                break;
            }
        }
        const double period = 1.0 / Units::noteToHz(62.2);
        EXPECT_GE(firstE, 0.7 - 2.0 * period) << (realTime ? "real-time" : "normal");
        EXPECT_LE(firstE, 0.7 + 2.0 * period) << (realTime ? "real-time" : "normal");
    }
}

TEST(MidiNotes, PitchBendMovesTheCorrectedVoice)
{
    const std::vector<float> in = steadyVoice(61.6, 1.0);
    for (int range : { 2, 7, 0 })
    {
        auto rig = correcting(2);
        rig->set(MidiBendRange, float(range));
        // D held, bent a quarter up after 0.5 s.
        const auto out = run(*rig, in, { { 0, 0x90, 62, 100 }, { size_t(0.5 * rate), 0xE0, 0x00, 0x50 } });
        const long latency = rig->kernel->getLatency();
        EXPECT_NEAR(noteOver(out, latency, 0.25, 0.5), 62.0, 0.05) << range;
        EXPECT_NEAR(noteOver(out, latency, 0.6, 1.0), 62.0 + 0.25 * range, 0.05) << range;
    }
}

TEST(MidiNotes, PanicAndResetReleaseTheNotes)
{
    const std::vector<float> in = steadyVoice(69.3, 1.2);
    {
        // Auto: F held, then a panic from another thread: back to the scale.
        auto rig = correcting(1);
        std::vector<float> left = in;
        const auto first = std::vector<float>(in.begin(), in.begin() + long(0.6 * rate));
        const auto rest = std::vector<float>(in.begin() + long(0.6 * rate), in.end());
        auto a = run(*rig, first, { { 0, 0x90, 65, 100 } });
        rig->kernel->requestMidiPanic();
        auto b = run(*rig, rest, {});
        a.insert(a.end(), b.begin(), b.end());
        const long latency = rig->kernel->getLatency();
        EXPECT_NEAR(noteOver(a, latency, 0.3, 0.58), 65.0, 0.05);
        EXPECT_NEAR(noteOver(a, latency, 0.7, 1.2), 69.0, 0.05);
    }
    {
        // The host's reset (clear) releases them too.
        auto rig = correcting(2);
        run(*rig, in, { { 0, 0x90, 65, 100 } });
        EXPECT_NE(rig->kernel->midiTargets().heldNow.load(), 0u);
        rig->kernel->clear();
        EXPECT_EQ(rig->kernel->midiTargets().heldNow.load(), 0u);
        const auto out = run(*rig, in, {});
        EXPECT_NEAR(noteOver(out, rig->kernel->getLatency(), 0.4, 1.2), 69.3, 0.05); // Only, nothing held
    }
}
} // namespace
