#include "dsp/PitchShifterPSOLA.h"
#include "dsp/SyntheticVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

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
void keepVoices(PitchShifterPSOLA& s, size_t count)
{
    for (size_t i = 0; i < s.voices.size(); ++i)
        s.voices[i]->setActive(i < count);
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

// The largest difference between out and in delayed by `delay` samples.
double differenceFromDelayed(const std::vector<float>& out, const std::vector<float>& in, size_t delay)
{
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double expected = i >= delay ? double(in[i - delay]) : 0.0;
        worst = std::max(worst, std::fabs(double(out[i]) - expected));
    }
    return worst;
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

TEST(PitchShifterPSOLA, AnUnshiftedVoiceIsTheInputOnTime)
{
    // A sung phrase with breath and pauses, nothing asked of the voice: the
    // wet path is the input delayed by exactly the reported latency (none in
    // real-time mode), to the sample, at every rate.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (bool realTime : { false, true })
        {
            SyntheticVoice v;
            v.setBreath(50.0).silence(0.1).vibrato(57.3, 0.3, 5.5, 0.5).glide(57.3, 64.0, 0.2).sustain(64.0, 0.3).silence(0.1);
            const auto in = v.render(rate);
            PitchShifterPSOLA s;
            s.init(1, rate);
            s.setRealTime(realTime);
            keepVoices(s, 1);
            const auto out = run(s, in, 500, neutralSet());
            EXPECT_LT(differenceFromDelayed(out, in, s.getLatency()), 1e-6) << rate << (realTime ? " real-time" : "");
        }
    }
}

TEST(PitchShifterPSOLA, WhatIsNotAVoiceIsCopiedUnshifted)
{
    // Silence, a whistle above the voice's range and a hum below it are not
    // tracked: whatever transposition, formant and stereo offset are asked
    // for, they come out as they went in, on time.
    const double rate = 48000;
    struct Case
    {
        const char* name;
        std::vector<float> input;
    } cases[] = {
        { "silence", std::vector<float>(48000, 0.0f) },
        { "a 2500 Hz whistle", tone(2500.0, rate, 48000) },
        { "a 50 Hz hum", tone(50.0, rate, 96000) },
    };
    for (const auto& c : cases)
    {
        PitchShifterPSOLA s;
        s.init(1, rate);
        keepVoices(s, 1);
        auto set = neutralSet();
        set.sets[0].pitch() = ParameterInput(7.0f);
        set.sets[0].formant = ParameterInput(3.0f);
        set.sets[0].stereo = ParameterInput(0.5f);
        const auto out = run(s, c.input, 512, set);
        EXPECT_EQ(s.cycles().size(), 0u) << c.name;
        EXPECT_LT(differenceFromDelayed(out, c.input, s.getLatency()), 1e-6) << c.name;
    }
}

TEST(PitchShifterPSOLA, AfterAPauseTheUnisonVoicesAreAligned)
{
    PitchShifterPSOLA s;
    s.init(1, 48000);
    keepVoices(s, 3);
    for (auto* v : s.voices)
        v->detuneSource = [](uint64_t i, int) { return 0.5f * (float(i) - 1.0f); };
    const auto set = neutralSet();
    run(s, tone(220.0, 48000, 24000), 512, set);
    ASSERT_NE(s.voices[1]->lastMark(), s.voices[0]->lastMark());
    ASSERT_NE(s.voices[2]->lastMark(), s.voices[0]->lastMark());
    // The sung note ends; once the pause reaches the output every voice lays
    // its marks on the same grid.
    run(s, std::vector<float>(8192, 0.0f), 512, set);
    EXPECT_EQ(s.voices[1]->lastMark(), s.voices[0]->lastMark());
    EXPECT_EQ(s.voices[2]->lastMark(), s.voices[0]->lastMark());
}

TEST(PitchShifterPSOLA, ChannelsTogetherOrOneByOneGiveTheSameSamples)
{
    const double rate = 48000;
    SyntheticVoice v;
    v.silence(0.05).vibrato(52.4, 0.3, 5.5, 0.6);
    const auto left = v.render(rate);
    std::vector<float> right(left.size());
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = 0.7f * left[(i + 31) % left.size()];
    auto set = neutralSet();
    set.sets[0].pitch() = ParameterInput(5.0f);
    set.sets[0].formant = ParameterInput(3.0f);
    set.sets[0].stereo = ParameterInput(0.4f);

    PitchShifterPSOLA one;
    PitchShifterPSOLA both;
    for (auto* s : { &one, &both })
    {
        s->init(2, rate);
        keepVoices(*s, 2);
    }
    std::vector<float> l1 = left, r1 = right, l2 = left, r2 = right;
    for (size_t pos = 0; pos + 256 <= left.size(); pos += 256)
    {
        one.process(l1.data() + pos, 256, 0, set);
        one.process(r1.data() + pos, 256, 1, set);
        float* buffers[] = { l2.data() + pos, r2.data() + pos };
        both.processChannels(buffers, 2, 256, set);
    }
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(PitchShifterPSOLA, GrainReadsStayInsideTheHistoryAtExtremeSettings)
{
    // The longest voiced period with the largest formant ratio and stereo
    // offset, an octave down, at 96 and 192 kHz, in both modes; the
    // sanitizer build checks the reads.
    for (double rate : { 96000.0, 192000.0 })
    {
        for (bool realTime : { false, true })
        {
            PitchShifterPSOLA s;
            s.init(2, rate);
            s.setRealTime(realTime);
            keepVoices(s, 2);
            auto set = neutralSet();
            set.sets[0].pitch() = ParameterInput(-12.0f);
            set.sets[0].formant = ParameterInput(12.0f);
            set.sets[0].stereo = ParameterInput(-1.0f);
            const auto in = tone(66.0, rate, size_t(rate));
            std::vector<float> left = in;
            std::vector<float> right = in;
            for (size_t pos = 0; pos + 4096 <= in.size(); pos += 4096)
            {
                float* buffers[] = { left.data() + pos, right.data() + pos };
                s.processChannels(buffers, 2, 4096, set);
            }
            EXPECT_GT(s.cycles().size(), 0u);
            for (float x : left)
                ASSERT_TRUE(std::isfinite(x));
        }
    }
}
} // namespace
