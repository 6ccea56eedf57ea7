#include "dsp/EnvelopeFollower.h"
#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
EnvelopeFollowerParameters followerSettings(float attackMs, float releaseMs)
{
    EnvelopeFollowerParameters p;
    p.attack = ParameterInput(attackMs);
    p.release = ParameterInput(releaseMs);
    p.outputScale = ParameterInput(1.0f);
    p.inputGain = ParameterInput(0.0f);
    return p;
}

TEST(EnvelopeFollower, AttackAndReleaseGlides)
{
    EnvelopeFollower f;
    f.init(1, 48000);

    // Attack 0: the glide reaches the level after one sample.
    std::vector<float> block(512, 1.0f);
    f.process(block.data(), 512, 0, followerSettings(0.0f, 50.0f));
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[1], 1.0f);
    EXPECT_EQ(block[511], 1.0f);

    // Release 50 ms at 48 kHz: 1/2400 per sample; the output is the square.
    std::vector<float> quiet(512, 0.0f);
    f.process(quiet.data(), 512, 0, followerSettings(0.0f, 50.0f));
    EXPECT_NEAR(f.levels[0], 1.0f - 512.0f / 2400.0f, 1e-5f); // about 0.787
    EXPECT_NEAR(quiet[511], std::pow(1.0f - 511.0f / 2400.0f, 2.0f), 1e-5f); // about 0.619

    // An attack below 0.01 ms counts as 0.01 ms: 1000 / (0.01 * 48000) > 1
    // per sample, so the level is reached on the second sample as well, but
    // through the glide rather than the jump.
    f.clear();
    std::vector<float> rise(8, 0.25f);
    f.process(rise.data(), 8, 0, followerSettings(0.005f, 50.0f));
    EXPECT_EQ(rise[0], 0.0f);
    EXPECT_FLOAT_EQ(rise[1], 0.25f); // sqrt(0.25) = 0.5, squared
}

TEST(EnvelopeFollower, SilenceDecaysToExactlyZero)
{
    EnvelopeFollower f;
    f.init(1, 48000);
    std::vector<float> block(512, 0.5f);
    f.process(block.data(), 512, 0, followerSettings(0.0f, 50.0f));
    // Each block glides a fixed fraction of the way down, a geometric decay
    // that would pass through the denormal range after a few seconds.
    for (int i = 0; i < 2000; ++i)
    {
        std::fill(block.begin(), block.end(), 0.0f);
        f.process(block.data(), 512, 0, followerSettings(0.0f, 50.0f));
        ASSERT_TRUE(f.levels[0] == 0.0f || std::fabs(f.levels[0]) >= 1.17549435e-38f) << "block " << i;
    }
    EXPECT_EQ(f.levels[0], 0.0f);
    EXPECT_EQ(block[511], 0.0f);
}

TEST(Oscillator, CosinePhaseAdvancesAndWraps)
{
    QuarvoDSP::Oscillator osc(QuarvoDSP::Oscillator::Cosine);
    osc.init(1, 48000);
    QuarvoDSP::OscillatorParameters p;
    p.frequency = ParameterInput(5.0f);
    std::vector<float> out(4096);
    std::vector<float> all;
    for (int b = 0; b < 3; ++b)
    {
        osc.process(out.data(), 4096, 0, p);
        all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_FLOAT_EQ(all[0], 1.0f);
    for (size_t i : { size_t(1), size_t(2400), size_t(4800), size_t(9599), size_t(9600), size_t(12000) })
        EXPECT_NEAR(all[i], std::cos(2.0 * 3.14159265358979 * 5.0 * double(i) / 48000.0), 2e-4) << i;

    // A per-sample frequency is summed sample by sample.
    osc.clear();
    std::vector<float> hz(100, 480.0f);
    for (size_t i = 50; i < hz.size(); ++i)
        hz[i] = 960.0f;
    QuarvoDSP::OscillatorParameters q;
    q.frequency = ParameterInput(static_cast<const float*>(hz.data()));
    osc.process(out.data(), 100, 0, q);
    // 50 samples at 1/100 cycle then 10 at 1/50: 0.7 cycles.
    EXPECT_NEAR(out[60], std::cos(2.0 * 3.14159265358979 * 0.7), 1e-4);
}

TEST(Oscillator, WaveformTable)
{
    struct Case
    {
        const char* name;
        int type;
        float atQuarter; // output at phase 0.25 (the square's 0.25 offset included)
    } cases[] = {
        { "cosine", QuarvoDSP::Oscillator::Cosine, 0.0f },
        { "sine", QuarvoDSP::Oscillator::Sine, 1.0f },
        { "triangle", QuarvoDSP::Oscillator::Triangle, 0.0f },
        { "rising saw", QuarvoDSP::Oscillator::RisingSaw, -0.5f },
        { "square", QuarvoDSP::Oscillator::Square, 1.0f },
        { "falling saw", QuarvoDSP::Oscillator::FallingSaw, 0.5f },
    };
    for (const auto& c : cases)
    {
        QuarvoDSP::Oscillator osc(c.type);
        osc.init(1, 1000);
        QuarvoDSP::OscillatorParameters p;
        p.frequency = ParameterInput(10.0f); // 100 samples per cycle
        std::vector<float> out(100);
        osc.process(out.data(), 100, 0, p);
        EXPECT_NEAR(out[25], c.atQuarter, 1e-5f) << c.name;
    }

    QuarvoDSP::Oscillator noise(QuarvoDSP::Oscillator::WhiteNoise);
    noise.init(1, 1000);
    std::vector<float> out(1000);
    noise.process(out.data(), 1000, 0, QuarvoDSP::OscillatorParameters());
    float lo = 1.0f;
    float hi = -1.0f;
    for (float v : out)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1.0f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_LT(lo, -0.9f);
    EXPECT_GT(hi, 0.9f);
}
} // namespace
