#include "dsp/PitchShifterPSOLA.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

PitchShifterPSOLA::Parameters neutralSet()
{
    PitchShifterPSOLA::Parameters p;
    auto& s = p.sets[0];
    s.pitch() = ParameterInput(0.0f);
    s.formant = ParameterInput(0.0f);
    s.stereo = ParameterInput(0.0f);
    s.correctionSpeed = ParameterInput(0.0f);
    s.vibrato = ParameterInput(0.0f);
    return p;
}

// Voices are built active; the kernel keeps only the unison voices it needs.
void soloLeadVoice(PitchShifterPSOLA& s)
{
    for (size_t i = 1; i < s.voices.size(); ++i)
        s.voices[i]->setActive(false);
}

// Runs a mono signal through the shifter in blocks; returns the output.
std::vector<float> run(PitchShifterPSOLA& shifter, const std::vector<float>& in, unsigned long block,
                       const PitchShifterPSOLA::Parameters& set)
{
    std::vector<float> out = in;
    for (size_t pos = 0; pos < out.size(); pos += block)
    {
        const unsigned long n = (unsigned long) std::min<size_t>(block, out.size() - pos);
        shifter.process(out.data() + pos, n, 0, set);
    }
    return out;
}

std::vector<float> tone(double hz, double rate, size_t n, double level = 0.4)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / rate;
        x[i] = float(level * (std::sin(2 * pi * hz * t) + 0.5 * std::sin(4 * pi * hz * t) + 0.25 * std::sin(6 * pi * hz * t)));
    }
    return x;
}

TEST(PitchShifterPSOLA, LatencyIsTheAnalysisLengthOrZero)
{
    const struct
    {
        double rate;
        uint32_t latency;
    } cases[] = { { 22050, 1024 }, { 44100, 2048 }, { 48000, 2048 }, { 88200, 4096 },
                  { 96000, 4096 }, { 176400, 8192 }, { 192000, 8192 } };
    for (const auto& c : cases)
    {
        PitchShifterPSOLA s;
        s.init(1, c.rate);
        EXPECT_EQ(s.getLatency(), c.latency) << c.rate;
        s.setRealTime(true);
        EXPECT_EQ(s.getLatency(), 0u) << c.rate;
        EXPECT_TRUE(s.needsClear);
    }
}

TEST(PitchShifterPSOLA, FirstMarkAfterInitIsOnePeriodAfterMinusN)
{
    PitchShifterPSOLA s;
    s.init(1, 48000);
    std::vector<float> block(256, 0.0f);
    s.process(block.data(), 256, 0, neutralSet());
    ASSERT_FALSE(s.getInputMarks().empty());
    // Laid at -2048 + 200 with the initial period, then aged by the block.
    EXPECT_EQ(s.getInputMarks().front().position, -2048 + 200 - 256);
}

TEST(PitchShifterPSOLA, PitchesOutsideTheAcceptedRangeKeepTheLastOne)
{
    struct Case
    {
        const char* name;
        std::vector<float> input;
    } cases[] = {
        { "silence", std::vector<float>(48000, 0.0f) },
        { "a 2500 Hz whistle (note 99)", tone(2500.0, 48000, 48000) },
    };
    for (const auto& c : cases)
    {
        PitchShifterPSOLA s;
        s.init(1, 48000);
        const auto set = neutralSet();
        run(s, tone(220.0, 48000, 48000), 512, set);
        EXPECT_NEAR(s.getSmoothedPitchGoal(), 57.0f, 0.05f);
        run(s, c.input, 512, set);
        EXPECT_NEAR(s.getSmoothedPitchGoal(), 57.0f, 0.05f) << c.name;
        // Marks keep the last accepted period.
        const auto& marks = s.getInputMarks();
        ASSERT_GT(marks.size(), 3u);
        for (size_t i = 1; i < marks.size(); ++i)
        {
            EXPECT_TRUE(marks[i].voiced) << c.name;
            EXPECT_NEAR(marks[i].position - marks[i - 1].position, 48000.0 / 220.0, 1.0) << c.name;
        }
    }
}

TEST(PitchShifterPSOLA, BlockLongerThanTheRingAnalysesEveryTurn)
{
    // At 22.05 kHz the ring holds 1024 samples: a 4096-sample block completes
    // four turns, and the last one sees the tone at the block's end.
    PitchShifterPSOLA s;
    s.init(1, 22050);
    std::vector<float> block(4096, 0.0f);
    const auto t = tone(440.0, 22050, 1024);
    std::copy(t.begin(), t.end(), block.begin() + 3072);
    s.process(block.data(), 4096, 0, neutralSet());
    EXPECT_NEAR(s.tracker->pitch, 69.0f, 0.1f);
}

TEST(PitchShifterPSOLA, LowNotesAreCopiedUnshiftedThroughUnvoicedMarks)
{
    // A 50 Hz voice (note 31) is accepted by the detector but lies below the
    // voiced range: its marks are unvoiced, grains are copied one input period
    // apart with complementary windows, and the output is the input itself
    // delayed by the latency and the constant offset between output and
    // input marks, whatever transposition is asked for.
    const double rate = 48000;
    PitchShifterPSOLA s;
    s.init(1, rate);
    soloLeadVoice(s);
    auto set = neutralSet();
    set.sets[0].pitch() = ParameterInput(7.0f);
    const auto in = tone(50.0, rate, 96000);
    const auto out = run(s, in, 512, set);
    EXPECT_NEAR(s.getSmoothedPitchGoal(), 31.35f, 0.1f);

    const size_t from = 72000;
    const size_t span = 9600;
    long bestDelay = -1;
    double bestError = 1e9;
    for (long delay = 2048 - 960; delay <= 2048 + 960; ++delay)
    {
        double e = 0.0;
        for (size_t i = from; i < from + span; i += 7)
            e = std::max(e, std::fabs(double(out[i]) - double(in[i - size_t(delay)])));
        if (e < bestError)
        {
            bestError = e;
            bestDelay = delay;
        }
    }
    // Where the measured period moves by a sample, a fall and the next rise
    // differ by one sample and the windows sum to 1 only within about 1e-3;
    // a shifted copy would differ by the signal's own size (0.7 here).
    EXPECT_LT(bestError, 5e-3) << "delay " << bestDelay;
}

TEST(PitchShifterPSOLA, SilenceRealignsTheUnisonVoices)
{
    PitchShifterPSOLA s;
    s.syncVoices = true;
    s.init(1, 48000);
    for (size_t i = 0; i < s.voices.size(); ++i)
        s.voices[i]->setActive(i < 3);
    const auto set = neutralSet();
    run(s, tone(220.0, 48000, 24000), 512, set);
    s.voices[1]->nextMark += 37;
    s.voices[2]->nextMark += 11;
    ASSERT_NE(s.voices[1]->nextMark, s.voices[0]->nextMark);
    // The first silent frame arms the re-alignment, the second one performs it.
    run(s, std::vector<float>(3 * 2048 + 512, 0.0f), 512, set);
    EXPECT_EQ(s.voices[1]->nextMark, s.voices[0]->nextMark);
    EXPECT_EQ(s.voices[2]->nextMark, s.voices[0]->nextMark);
}

TEST(PitchShifterPSOLA, GrainReadsStayInsideTheHistoryAtExtremeSettings)
{
    // The longest accepted period with the largest formant ratio and stereo
    // offset at 96 and 192 kHz; the sanitizer build checks the reads.
    for (double rate : { 96000.0, 192000.0 })
    {
        PitchShifterPSOLA s;
        s.init(2, rate);
        soloLeadVoice(s);
        auto set = neutralSet();
        set.sets[0].pitch() = ParameterInput(-12.0f);
        set.sets[0].formant = ParameterInput(12.0f);
        set.sets[0].stereo = ParameterInput(-1.0f);
        const auto in = tone(27.0, rate, size_t(rate));
        std::vector<float> left = in;
        std::vector<float> right = in;
        for (size_t pos = 0; pos + 4096 <= in.size(); pos += 4096)
        {
            s.process(left.data() + pos, 4096, 0, set);
            s.process(right.data() + pos, 4096, 1, set);
        }
        for (float v : left)
            ASSERT_TRUE(std::isfinite(v));
    }
}
} // namespace
