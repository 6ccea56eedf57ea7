/*
 * Drives kernels through their public calls and checks the state they leave behind: ramp lengths
 * taken from the sample rate, how set values are stored for each kind of parameter, deferred clear
 * and jump requests, which bus prepares ramps, and how effect and instrument kernels react to
 * MIDI. TestList builds a three-parameter list, and TestKernel records each clear and the last
 * updateParameter call so a test can see what reached the kernel. Each test makes a fresh kernel;
 * where process is called, init comes first, and the ramp length follows the rate given to the
 * latest init.
 */
#include "dsp/TonraDSPKernel.h"
#include "kernel/FilterDSPKernel.h"
#include "parameters/TonraParameterList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tonra;

namespace
{
// A list of three DSP parameters: a ramped frequency, an unramped percent switch scaled by 0.01,
// and a list template whose indices 0..2 select 10, 20 or 40.
class TestList : public ParameterList
{
public:
    TestList() : ParameterList(3)
    {
        // Index 0 uses the Frequency unit, so the tests below expect its DSP value to be a note
        // number rather than hertz.
        addDSPParameter(new Parameter(0, "Freq", 20, 20000, 1000, ParameterUnit::Frequency, {}, 1.0f));
        addDSPParameter(new Parameter(1, "Switch", 0, 100, 0, ParameterUnit::Percent, { NoRamp }, 0.01f));
        ParameterTemplate t;
        t.minValue = 0;
        t.maxValue = 2;
        t.values = { 10.0f, 20.0f, 40.0f };
        // A template carries its own range, so index 2's values come from t.values and not from a
        // minimum and maximum.
        addTemplate(2, "List", t, 1);
    }
    std::vector<uint64_t> getFavourites() override { return {}; }
};

// Overrides clear and updateParameter only to count and record them; nothing is processed for
// real.
class TestKernel : public FilterDSPKernel
{
public:
    TestKernel()
    {
        allocParameters(new TestList());
        initParameters();
    }
    void clear() override { ++clears; }
    void updateParameter(unsigned long index, float value) override
    {
        lastIndex = index;
        lastValue = value;
    }
    int clears = 0;
    unsigned long lastIndex = 99;
    float lastValue = -1.0f;
};

// The expected counts equal the sample rate / 50 - 1 in each case: 44100 / 50 - 1 = 881, 96000 /
// 50 - 1 = 1919, 48000 / 50 - 1 = 959, and the list receives the same count as the kernel.
TEST(DSPKernel, RampFramesFollowTheSampleRate)
{
    TestKernel k;
    k.init(2, 44100);
    EXPECT_EQ(k.rampFrames, 881u);
    EXPECT_EQ(k.getParameters()->rampFrames, 881u);
    EXPECT_FLOAT_EQ(k.nyquist, 22050.0f);
    k.init(1, 96000);
    EXPECT_EQ(k.rampFrames, 1919u);
    k.init(2, 48000);
    EXPECT_EQ(k.rampFrames, 959u);
}

// 440 Hz is stored as note 69 and read back as hertz. Setting 0 Hz lands on the 20 Hz minimum, 69
// + 12 * log2(20 / 440) ≈ 15.49.
TEST(DSPKernel, FrequenciesAreStoredAsNotes)
{
    TestKernel k;
    k.setParameter(0, 440.0f);
    EXPECT_NEAR(k.getParameters()->getDSPParameter(0)->getDSPValue(), 69.0f, 0.01f);
    EXPECT_NEAR(k.getParameter(0), 440.0f, 0.05f);
    k.setParameter(0, 0.0f);
    EXPECT_NEAR(k.getParameters()->getDSPParameter(0)->getDSPValue(), 15.49f, 0.02f);
}

// A NoRamp parameter hands updateParameter the value as set, while its stored DSP value is
// multiplied by the 0.01 scale.
TEST(DSPKernel, NoRampReachesUpdateUnscaled)
{
    TestKernel k;
    k.setParameter(1, 50.0f);
    EXPECT_EQ(k.lastIndex, 1u);
    EXPECT_EQ(k.lastValue, 50.0f);
    EXPECT_FLOAT_EQ(k.getParameters()->getDSPParameter(1)->getDSPValue(), 0.5f);
    EXPECT_FLOAT_EQ(k.getParameter(1), 50.0f);
    // NaN is expected to land on the maximum, 100 * 0.01 = 1.0.
    k.setParameter(1, std::nanf(""));
    EXPECT_FLOAT_EQ(k.getParameters()->getDSPParameter(1)->getDSPValue(), 1.0f);
}

// The set value is an index into the list; the stored value is the entry, and getParameter returns
// the index.
TEST(DSPKernel, ListParametersSelectEntries)
{
    TestKernel k;
    k.setParameter(2, 2.0f);
    EXPECT_EQ(k.getParameters()->getDSPParameter(2)->getDSPValue(), 40.0f);
    EXPECT_EQ(k.getParameter(2), 2.0f);
    k.setParameter(2, 7.0f); // clamped to the last entry
    EXPECT_EQ(k.getParameters()->getDSPParameter(2)->getDSPValue(), 40.0f);
}

// The request is only a flag; the first process runs clear and consumes it, so the second call
// does not clear again.
TEST(DSPKernel, ClearRequestRunsOnceAtTheNextProcess)
{
    TestKernel k;
    k.init(2, 48000);
    k.requestClear();
    k.process(64, 0, 0);
    k.process(64, 0, 0);
    EXPECT_EQ(k.clears, 1);
}

// Only a process call for bus 0 turns a requested value into a ramp; bus 1 leaves the request
// pending.
TEST(DSPKernel, BusOneDoesNotPrepareAgain)
{
    TestKernel k;
    k.init(2, 48000);
    auto* p = k.getParameters()->getDSPParameter(0);
    auto* ramper = p->value.getRamper();
    ramper->requestValue(30.0f);
    k.process(64, 0, 1);
    bool changed = false;
    p->checkoutValue(8, &changed);
    EXPECT_EQ(ramper->getSamplesRemaining(), 0u); // not prepared by bus 1
    k.process(64, 0, 0);
    p->checkoutValue(8, &changed);
    // Bus 0 starts the 959-frame ramp at 48000 Hz, and the 8 frames checked out leave 951.
    EXPECT_EQ(ramper->getSamplesRemaining(), 959u - 8u);
    EXPECT_EQ(ramper->getGoal(), 30.0f);
}

// A FilterDSPKernel is an effect: a note-on changes neither the held notes nor extraModulation,
// nor does it set notesChanged.
TEST(MidiKernel, EffectKernelIgnoresNotes)
{
    TestKernel k;
    k.extraModulation[0] = 0.7f;
    unsigned char noteOn[3] = { 0x90, 60, 100 };
    k.handleMIDIEvent(noteOn, 0, 0);
    EXPECT_TRUE(k.notes.notes.empty());
    EXPECT_EQ(k.extraModulation[0], 0.7f);
    EXPECT_FALSE(k.notesChanged);
}

// Unlike TestKernel, this kernel derives from MidiKernel directly, so it keeps the note handling
// that the effect kernel lacks.
class InstrumentKernel : public MidiKernel
{
public:
    InstrumentKernel()
    {
        allocParameters(new TestList());
        initParameters();
    }
    void clear() override {}
    void updateParameter(unsigned long, float) override {}
};

TEST(MidiKernel, InstrumentKernelTracksNotesAndControllers)
{
    InstrumentKernel k;
    unsigned char on[3] = { 0x90, 64, 100 };
    // Status 0x91 is a note-on on channel 1, so one of the two notes is counted for that channel.
    unsigned char on2[3] = { 0x91, 67, 90 };
    k.handleMIDIEvent(on, 0, 0);
    k.handleMIDIEvent(on2, 0, 0);
    ASSERT_EQ(k.notes.notes.size(), 2u);
    EXPECT_EQ(k.notes.countForChannel(1), 1u);

    // Controller 64 at 127 holds the released note, and sending it again at 0 lets the note go,
    // leaving only the other one.
    unsigned char sustain[3] = { 0xB0, 64, 127 };
    unsigned char off[3] = { 0x80, 64, 0 };
    k.handleMIDIEvent(sustain, 0, 0);
    k.handleMIDIEvent(off, 0, 0);
    EXPECT_EQ(k.notes.notes.size(), 2u);
    sustain[2] = 0;
    k.handleMIDIEvent(sustain, 0, 0);
    EXPECT_EQ(k.notes.notes.size(), 1u);

    // Controller 114 at its top value sets yAxis to 1 without touching timbre.
    unsigned char y[3] = { 0xB0, 114, 127 };
    k.timbre[0] = 0.25f;
    k.handleMIDIEvent(y, 0, 0);
    EXPECT_FLOAT_EQ(k.yAxis, 1.0f);
    EXPECT_EQ(k.timbre[0], 0.25f);

    // A bend of both data bytes 0 is the lowest position and maps to -1.
    unsigned char bend[3] = { 0xE0, 0, 0 };
    k.handleMIDIEvent(bend, 0, 0);
    EXPECT_FLOAT_EQ(k.pitchBend, -1.0f);
    // A note number above 127 is ignored, so the note count stays at one.
    unsigned char bad[3] = { 0x90, 200, 100 };
    k.handleMIDIEvent(bad, 0, 0);
    EXPECT_EQ(k.notes.notes.size(), 1u);
}

// Over 600 randomizations, randomize never returns one of the six protected indices, keeps every
// value inside its parameter's range and DryWet at 30 or more.
TEST(TonraKernel, RandomizeKeepsTheProtectedParameters)
{
    TonraDSPKernel k;
    k.init(2, 48000);
    const std::set<int> protectedIndices = { 19, 18, 16, 17, 20, 2 };
    int singleVoice = 0;
    const int runs = 600;
    for (int run = 0; run < runs; ++run)
    {
        for (const auto& [p, v] : k.randomize())
        {
            EXPECT_EQ(protectedIndices.count(p->index), 0u) << p->id;
            EXPECT_GE(v, p->minValue) << p->id;
            EXPECT_LE(v, p->maxValue) << p->id;
            if (p->index == TonraParam::DryWet)
            {
                EXPECT_GE(v, 30.0f);
            }
            if (p->index == TonraParam::UnisonVoiceCount && v == 1.0f)
                ++singleVoice;
        }
    }
    // Single-voice unison is expected to be picked more than 360 times in 600 runs.
    EXPECT_GT(singleVoice, runs * 3 / 5);
}
} // namespace

namespace
{
// A jump request makes the next process land parameters on their goals, so the whole block holds
// note 69 instead of gliding.
TEST(DSPKernel, AJumpRequestLandsParametersWithoutAGlide)
{
    TestKernel k;
    k.init(2, 48000);
    auto* p = k.getParameters()->getDSPParameter(0);
    bool changed = false;
    k.setParameter(0, 440.0f);
    k.requestParameterJump();
    k.process(16, 0, 0);
    const float* b = p->checkoutValue(16, &changed);
    EXPECT_NEAR(b[0], 69.0f, 0.01f);
    EXPECT_EQ(b[0], b[15]);

    // Without the request the next change glides again.
    k.setParameter(0, 880.0f);
    k.process(16, 0, 0);
    b = p->checkoutValue(16, &changed);
    EXPECT_NEAR(b[0], 69.0f, 0.05f);
    EXPECT_LT(b[15], 81.0f);
}
} // namespace
