#include "dsp/MusicUtils.h"
#include "dsp/PitchShifterPSOLAVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
using Voice = PitchShifterPSOLAVoice;
using Marks = std::vector<PSOLA::InputGrainData>;

Voice::Parameters constantSet(float pitch, float formant = 0.0f, float stereo = 0.0f, float speed = 0.0f)
{
    Voice::Parameters set;
    set.pitch() = ParameterInput(pitch);
    set.formant = ParameterInput(formant);
    set.stereo = ParameterInput(stereo);
    set.correctionSpeed = ParameterInput(speed);
    set.vibrato = ParameterInput(0.0f);
    return set;
}

// Marks every period samples from -4096 to beyond a block of 512.
Marks steadyMarks(int period, bool voiced)
{
    Marks m;
    for (int p = -4096; p < 2048; p += period)
        m.push_back({ voiced, p, period });
    return m;
}

void useScale(Voice& v, const char* name, int key)
{
    const auto& d = MusicUtils::scalesIntervals.at(name);
    v.setScaleDegrees(d.data(), d.size());
    v.key = key;
}

TEST(PitchShifterPSOLAVoice, QuantisesToTheNearestScaleNote)
{
    struct Case
    {
        const char* name;
        const char* scale;
        int key;
        float note;
        float correction; // semitones towards the nearest scale note
    } cases[] = {
        { "C major, C# + 0.4 goes up to D", "Major", 0, 61.4f, 0.6f },
        { "C major, exactly C#: the tie goes to the lower C", "Major", 0, 61.0f, -1.0f },
        { "C major, slightly sharp C", "Major", 0, 60.2f, -0.2f },
        { "D major holds C#", "Major", 2, 61.4f, -0.4f },
        { "C major pentatonic, B goes up to the next C", "Major Pentatonic", 0, 71.0f, 1.0f },
        { "C major pentatonic, A# goes down to A", "Major Pentatonic", 0, 70.0f, -1.0f },
        { "A natural minor, flat A", "Natural Minor", 9, 56.6f, 0.4f },
        { "chromatic: nearest semitone", "Chromatic", 5, 64.3f, -0.3f },
        { "B major, a note below the key's first octave", "Major", 11, 8.2f, -0.2f },
        { "C minor pentatonic, just under C reaches the C", "Minor Pentatonic", 0, 71.7f, 0.3f },
    };
    for (const auto& c : cases)
    {
        Voice v(0);
        v.init(1, 48000);
        v.clear();
        useScale(v, c.scale, c.key);
        v.correctionAmount = 1.0f;
        const auto set = constantSet(0.0f);
        v.schedule(512, Marks(), false, 2048, set); // gives the voice its first correction curve
        v.processPitchCorrection(c.note, set, 0);
        EXPECT_NEAR(v.correction.getRequestedValue(), c.correction, 1e-5f) << c.name;
    }
}

TEST(PitchShifterPSOLAVoice, CorrectionFollowsOneBlockLateScaledByTheAmount)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        Voice v(0);
        v.init(1, 48000);
        v.clear();
        useScale(v, "Major", 0);
        v.correctionAmount = amount;
        const auto set = constantSet(0.0f); // speed 0: jump to each target
        v.schedule(512, Marks(), false, 2048, set);
        EXPECT_EQ(v.processPitchCorrection(61.4f, set, 10), 0.0f) << "the new target shows one block later";
        v.schedule(512, Marks(), false, 2048, set);
        EXPECT_NEAR(v.processPitchCorrection(61.4f, set, 10), 0.6f * amount, 1e-5f) << "amount " << amount;
    }
}

TEST(PitchShifterPSOLAVoice, CorrectionRampContinuesFromWhereItStands)
{
    Voice v(0);
    v.init(1, 48000);
    v.clear();
    useScale(v, "Major", 0);
    v.correctionAmount = 1.0f;
    const auto set = constantSet(0.0f, 0.0f, 0.0f, 0.02f);
    const float glide = float(std::trunc(48000.0 * double(0.02f))); // 959 samples: 0.02f is just under 0.02
    v.schedule(480, Marks(), false, 2048, set);
    v.processPitchCorrection(61.4f, set, 0); // target +0.6
    v.schedule(480, Marks(), false, 2048, set); // half of that glide
    const float halfWay = v.correctionCurve[479];
    EXPECT_NEAR(halfWay, 0.6f * 479.0f / glide, 1e-5f);

    v.processPitchCorrection(61.0f, set, 0); // new target -1 while gliding
    v.schedule(480, Marks(), false, 2048, set);
    const float* curve = v.correctionCurve;
    // No jump: the new glide starts next to where the old one stood and
    // heads for -1 at the new rate.
    const float from = 0.6f * 480.0f / glide;
    EXPECT_NEAR(curve[0], from, 1e-5f);
    EXPECT_NEAR(curve[479] - curve[0], -479.0f * (from + 1.0f) / glide, 1e-4f);
}

TEST(PitchShifterPSOLAVoice, OutputPeriodsOfTheScheduledGrains)
{
    const float flattenTo = 60.0f;
    const double c4Period = 48000.0 / double(MusicUtils::noteToFrequency(flattenTo));
    struct Case
    {
        const char* name;
        int mode;
        float pitch;
        int inPeriod;
        bool voiced;
        double meanPeriod;
        double tolerance;
    } cases[] = {
        { "transpose +12 halves the period", Voice::Transpose, 12.0f, 200, true, 100.0, 1e-9 },
        { "transpose -12 doubles it", Voice::Transpose, -12.0f, 150, true, 300.0, 1e-9 },
        { "transpose +7: mean period carries the rounding", Voice::Transpose, 7.0f, 200, true, 200.0 / std::pow(2.0, 7.0 / 12.0), 0.01 },
        { "flatten to C4 whatever the input", Voice::Flatten, flattenTo, 97, true, c4Period, 0.01 },
        { "flatten to C4 from a low voice", Voice::Flatten, flattenTo, 611, true, c4Period, 0.01 },
        { "never shorter than 6 samples", Voice::Transpose, 12.0f, 10, true, 6.0, 1e-9 },
        { "unvoiced marks keep their period", Voice::Transpose, 12.0f, 333, false, 333.0, 1e-9 },
    };
    for (const auto& c : cases)
    {
        Voice v(0);
        v.init(1, 48000);
        v.clear();
        v.mode = c.mode;
        const auto set = constantSet(c.pitch);
        const Marks marks = steadyMarks(c.inPeriod, c.voiced);
        std::vector<int> starts;
        int blockStart = 0;
        for (int b = 0; b < 40; ++b)
        {
            v.schedule(512, marks, false, 2048, set);
            for (const auto& g : v.getGrains())
                if (g.played == 0 && g.outputPosition >= 0)
                    starts.push_back(blockStart + g.outputPosition);
            // Rendering advances the grains; without it the voice only schedules.
            std::vector<float> history(20000, 0.0f);
            std::vector<float> out(512, 0.0f);
            std::vector<Buffer<float>> buffers;
            buffers.emplace_back(4096);
            std::vector<float> positions(4096);
            std::vector<float> window(4096);
            v.outputBuffers = &buffers;
            v.readPositions = positions.data();
            v.window = window.data();
            v.render(history.data() + 8192, out.data(), 512, 0, set, false, 512 + 4096, 8192, 20000 - 8192);
            blockStart += 512;
        }
        ASSERT_GT(starts.size(), 10u) << c.name;
        std::vector<int> periods;
        for (size_t i = 1; i < starts.size(); ++i)
            periods.push_back(starts[i] - starts[i - 1]);
        const double mean = double(starts.back() - starts.front()) / double(starts.size() - 1);
        EXPECT_NEAR(mean, c.meanPeriod, c.tolerance) << c.name;
        for (int p : periods)
            EXPECT_LE(std::abs(double(p) - c.meanPeriod), 1.0) << c.name;
    }
}

TEST(PitchShifterPSOLAVoice, UnvoicedGrainsAreCopiesOfTheInputPeriod)
{
    Voice v(0);
    v.init(2, 48000);
    v.clear();
    const auto set = constantSet(12.0f, 7.0f, 0.8f); // shift, formant and stereo all set
    v.schedule(512, steadyMarks(250, false), false, 2048, set);
    ASSERT_FALSE(v.getGrains().empty());
    for (const auto& g : v.getGrains())
    {
        EXPECT_EQ(g.riseLength, 250);
        EXPECT_EQ(g.fallLength, 250);
        EXPECT_EQ(g.ratio, 1.0f);
        EXPECT_EQ(g.stereoOffset, 0);
    }

    Voice voiced(0);
    voiced.init(2, 48000);
    voiced.clear();
    voiced.schedule(512, steadyMarks(250, true), false, 2048, set);
    const auto& g = voiced.getGrains().front();
    EXPECT_EQ(g.riseLength, 125);
    EXPECT_NEAR(g.ratio, std::pow(2.0f, 7.0f / 12.0f), 1e-5f);
    EXPECT_EQ(g.stereoOffset, 100); // 250 * 0.8 / 2
}

TEST(PitchShifterPSOLAVoice, GrainPoolNeverGrowsOnTheAudioThread)
{
    // The shortest output period with the longest grains: as many grains
    // alive at once as the pool was sized for.
    Voice v(0);
    v.init(2, 22050);
    v.clear();
    const size_t capacity = v.grainCapacity();
    const auto set = constantSet(12.0f);
    Marks marks;
    for (int p = -4096; p < 8192; p += 10)
        marks.push_back({ true, p, 10 });
    for (int b = 0; b < 20; ++b)
        v.schedule(4096, marks, false, 1024, set);
    EXPECT_EQ(v.grainCapacity(), capacity);
    EXPECT_LE(v.getGrains().size(), capacity);
}
} // namespace
