/*
 * Tests the per-voice stage of the PSOLA shifter in two ways. Scale quantisation and the
 * correction glide are called directly on a lone Voice: `init`, then `clear`, then `useScale`,
 * then `correctionAmount`, before `processPitchCorrection`. The grains a voice lays are checked by
 * running a whole shifter through `grainsOf`. That helper keeps voice 0 active, feeds a one-second
 * tone in 512-sample stereo blocks, and collects grains only from the second half. It keeps them
 * in order of rising peak, so the difference between consecutive peaks measures the output period.
 */
#include "dsp/MusicUtils.h"
#include "dsp/PitchShifterPSOLA.h"
#include "dsp/PitchShifterPSOLAVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
using Voice = PitchShifterPSOLAVoice;
constexpr double pi = 3.14159265358979323846;

// Loads a named scale's intervals from `MusicUtils::scalesIntervals` and sets the quantiser's key.
// `at()` throws on an unknown name, so every scale named in the cases must exist in that table.
void useScale(Voice& v, const char* name, int key)
{
    const auto& d = MusicUtils::scalesIntervals.at(name);
    v.setScaleDegrees(d.data(), d.size());
    v.quantiser.setKey(key);
}

// Fills only set 0. Correction speed and vibrato are zero, so pitch moves only by the `pitch`
// argument, read as semitones in Transpose mode and as a target note in Flatten mode.
PitchShifterPSOLA::Parameters constantSet(float pitch, float formant = 0.0f, float stereo = 0.0f)
{
    PitchShifterPSOLA::Parameters p;
    auto& s = p.sets[0];
    s.pitch() = ParameterInput(pitch);
    s.formant = ParameterInput(formant);
    s.stereo = ParameterInput(stereo);
    s.correctionSpeed = ParameterInput(0.0f);
    s.vibrato = ParameterInput(0.0f);
    return p;
}

// Three harmonics at 0.3, 0.15 and 0.09, so the sum never exceeds 0.54 and the fundamental is the
// strongest partial.
std::vector<float> tone(double hz, double rate, size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / rate;
        x[i] = float(0.3 * (std::sin(2 * pi * hz * t) + 0.5 * std::sin(4 * pi * hz * t) + 0.3 * std::sin(6 * pi * hz * t)));
    }
    return x;
}

// Runs a tone through a shifter with one voice and collects the peaks of the
// voice's grains laid while the tone is well under way.
std::vector<PSOLA::OutputGrainData> grainsOf(double rate, double hz, int mode, const PitchShifterPSOLA::Parameters& set)
{
    PitchShifterPSOLA s;
    s.init(2, rate);
    // Only voice 0 stays active, so every collected grain comes from that one voice.
    for (size_t i = 0; i < s.voices.size(); ++i)
        s.voices[i]->setActive(i == 0);
    s.voices[0]->mode = mode;
    const auto in = tone(hz, rate, size_t(rate));
    std::vector<float> left = in, right = in;
    std::vector<PSOLA::OutputGrainData> grains;
    for (size_t pos = 0; pos + 512 <= in.size(); pos += 512)
    {
        float* buffers[] = { left.data() + pos, right.data() + pos };
        s.processChannels(buffers, 2, 512, set);
        // Blocks starting in the first half second are processed but none of their grains are
        // collected.
        if (pos < size_t(0.5 * rate))
            continue;
        // A block may list grains already seen in an earlier block. Keeping only peaks later than
        // the last kept one drops those repeats and leaves the list in time order.
        for (const auto& g : s.voices[0]->getGrains())
            if (grains.empty() || g.peak > grains.back().peak)
                grains.push_back(g);
    }
    return grains;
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
        // The raw scale lookup and `processPitchCorrection` at speed 0, which jumps at once to its
        // target, must give the same correction.
        EXPECT_NEAR(v.nearestScaleNote(c.note) - c.note, c.correction, 1e-5f) << c.name;
        EXPECT_NEAR(v.processPitchCorrection(c.note, 0.0, 0.0f), c.correction, 1e-5f) << c.name;
    }
}

TEST(PitchShifterPSOLAVoice, CorrectionGlidesAtTheSpeedScaledByTheAmount)
{
    for (float amount : { 0.0f, 0.5f, 1.0f })
    {
        Voice v(0);
        v.init(1, 48000);
        v.clear();
        useScale(v, "Major", 0);
        v.correctionAmount = amount;
        // Speed 0 reaches the note at once.
        EXPECT_NEAR(v.processPitchCorrection(61.4f, 100.0, 0.0f), 0.6f * amount, 1e-5f) << amount;
        // 10 ms at 48 kHz (479 samples: 0.01f is just under 0.01) from +0.6
        // (up to D) to -0.8 (down to D from 62.8), from where it stands.
        const double length = std::trunc(48000.0 * double(0.01f));
        // At time 200 the target changes to -0.8, but the output holds at +0.6, where the new
        // glide begins.
        EXPECT_NEAR(v.processPitchCorrection(62.8f, 200.0, 0.01f), 0.6f * amount, 1e-5f) << amount;
        // Worked: the glide lasts 479 samples, and 240 samples in the value is 0.6 - 1.4 * 240 /
        // 479 ≈ -0.101, then scaled by the amount.
        EXPECT_NEAR(v.processPitchCorrection(62.8f, 440.0, 0.01f), (0.6 - 1.4 * 240.0 / length) * amount, 1e-5) << amount;
        // At 680, 480 samples after the change, the 479-sample glide has ended on -0.8.
        EXPECT_NEAR(v.processPitchCorrection(62.8f, 680.0, 0.01f), -0.8f * amount, 1e-5f) << amount;
        EXPECT_NEAR(v.processPitchCorrection(62.8f, 9000.0, 0.01f), -0.8f * amount, 1e-5f) << amount;
    }
}

TEST(PitchShifterPSOLAVoice, CorrectionRampContinuesFromWhereItStands)
{
    Voice v(0);
    v.init(1, 48000);
    v.clear();
    useScale(v, "Major", 0);
    v.correctionAmount = 1.0f;
    const float speed = 0.02f;
    const double glide = std::trunc(48000.0 * double(speed)); // 959 samples: 0.02f is just under 0.02
    v.processPitchCorrection(61.4f, 0.0, speed); // towards +0.6 from 0
    // 479 of 959 samples in, the value is 0.6 * 479 / 959 ≈ 0.2997.
    const float halfWay = v.processPitchCorrection(61.4f, 479.0, speed);
    EXPECT_NEAR(halfWay, 0.6 * 479.0 / glide, 1e-5);
    // A new target while gliding: no jump, a new glide of the same length.
    EXPECT_NEAR(v.processPitchCorrection(61.0f, 479.0, speed), halfWay, 1e-6f);
    // 61.0 ties down to C, giving -1.0. After 100 samples of the new 959-sample glide the value
    // has covered 100/959 of the way from `halfWay`.
    EXPECT_NEAR(v.processPitchCorrection(61.0f, 479.0 + 100.0, speed), halfWay + 100.0 * (-1.0 - halfWay) / glide, 1e-4);
    EXPECT_NEAR(v.processPitchCorrection(61.0f, 479.0 + glide, speed), -1.0f, 1e-6f);
}

TEST(PitchShifterPSOLAVoice, OutputPeriodsFollowTheSettings)
{
    const double rate = 48000;
    // Samples per cycle of note 60 (about 261.63 Hz) at 48 kHz, about 183.5.
    const double c4 = rate / Units::noteToHz(60.0);
    struct Case
    {
        const char* name;
        int mode;
        float pitch;
        double inputHz;
        double period; // expected distance between output marks
    } cases[] = {
        { "transpose +12 halves the period", Voice::Transpose, 12.0f, 240.0, 100.0 },
        { "transpose -12 doubles it", Voice::Transpose, -12.0f, 320.0, 300.0 },
        { "transpose +7", Voice::Transpose, 7.0f, 240.0, 200.0 / std::pow(2.0, 7.0 / 12.0) },
        { "flatten to C4 from above", Voice::Flatten, 60.0f, 494.0, c4 },
        { "flatten to C4 from a low voice", Voice::Flatten, 60.0f, 78.6, c4 },
        { "an octave up from the top of the voice's range", Voice::Transpose, 12.0f, 990.0, 48000.0 / 1980.0 },
    };
    for (const auto& c : cases)
    {
        const auto grains = grainsOf(rate, c.inputHz, c.mode, constantSet(c.pitch));
        // At least eleven grains are required so the spacing check spans many periods.
        ASSERT_GT(grains.size(), 10u) << c.name;
        for (size_t i = 1; i < grains.size(); ++i)
        {
            ASSERT_TRUE(grains[i].voiced) << c.name;
            // Each pair of successive peaks must be one expected period apart, within 1 percent.
            // For example, 240 Hz is 200 samples, and +12 halves that to 100.
            EXPECT_NEAR(grains[i].peak - grains[i - 1].peak, c.period, 0.01 * c.period) << c.name;
        }
    }
}

TEST(PitchShifterPSOLAVoice, GrainsCarryTheFormantAndStereoOffsetOfTheirCycle)
{
    const double rate = 48000;
    // 200 samples per input cycle at 240 Hz.
    const double period = rate / 240.0;
    const auto grains = grainsOf(rate, 240.0, Voice::Transpose, constantSet(3.0f, 7.0f, 0.8f));
    ASSERT_GT(grains.size(), 10u);
    for (const auto& g : grains)
    {
        EXPECT_TRUE(g.voiced);
        // A formant of 7 semitones shows as a grain rate of 2^(7/12) ≈ 1.498.
        EXPECT_NEAR(g.rate, std::pow(2.0f, 7.0f / 12.0f), 1e-5f);
        // Stereo 0.8 gives round(200 * 0.8 * 0.5) = 80 samples of offset.
        EXPECT_EQ(g.stereoOffset, int(std::round(period * 0.8 * 0.5)));
        // The grain's limit equals one input period, 200 samples.
        EXPECT_NEAR(g.limit, period, 0.01);
        // Between the two input cycles it mixes.
        EXPECT_GE(g.blend, 0.0f);
        EXPECT_LT(g.blend, 1.0f);
    }
}

TEST(PitchShifterPSOLAVoice, GrainPoolNeverGrowsOnTheAudioThread)
{
    // The shortest output periods with the longest blocks: as many grains
    // alive at once as the pool was sized for.
    PitchShifterPSOLA s;
    s.init(1, 22050);
    // Capacity is read once after `init` and compared after processing, so any resize during
    // `process` shows as a difference.
    const size_t capacity = s.voices[0]->grainCapacity();
    auto set = constantSet(12.0f);
    set.sets[0].vibrato = ParameterInput(12.0f);
    const auto in = tone(1000.0, 22050, 22050);
    std::vector<float> out = in;
    // Only whole 4096-sample blocks run: five of them, leaving the last 1570 samples of the tone
    // unprocessed.
    for (size_t pos = 0; pos + 4096 <= out.size(); pos += 4096)
        s.process(out.data() + pos, 4096, 0, set);
    EXPECT_EQ(s.voices[0]->grainCapacity(), capacity);
    EXPECT_LE(s.voices[0]->getGrains().size(), capacity);
}
} // namespace
