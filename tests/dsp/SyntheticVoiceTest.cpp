/*
 * Checks SyntheticVoice, the test signal generator. A chain of sustain, glide, vibrato and silence
 * segments defines a pitch contour that noteAt and frequencyAt read back, and render turns that
 * contour into audio whose pitch TestPitch must find within 3 cents. The render test also checks
 * that the peak is normalised to 0.5 and that the tail goes silent soon after voicing stops.
 */
#include "PitchEstimate.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
TEST(SyntheticVoice, ContourGivesTheTruePitch)
{
    SyntheticVoice v;
    v.sustain(61.4, 0.5).glide(61.4, 64.4, 0.3).vibrato(64.0, 0.5, 5.0, 0.4).silence(0.2);
    // Segment lengths add up: 0.5 + 0.3 + 0.4 + 0.2 = 1.4 s.
    EXPECT_DOUBLE_EQ(v.duration(), 1.4);
    struct Case
    {
        double t;
        double note;
    } cases[] = {
        { 0.25, 61.4 },                                        // sustained
        { 0.65, 62.9 },                                        // half way through the glide
        { 0.80 + 0.05, 64.0 + 0.5 },                           // a quarter vibrato cycle: the top
        { 0.80 + 0.15, 64.0 - 0.5 },                           // three quarters: the bottom
        { 1.30, SyntheticVoice::noPitch },                     // silence
        { 2.00, SyntheticVoice::noPitch },                     // past the end
    };
    for (const auto& c : cases)
        EXPECT_NEAR(v.noteAt(c.t), c.note, 1e-9) << "t = " << c.t;
    EXPECT_NEAR(v.frequencyAt(0.25), Units::noteToHz(61.4), 1e-9);
}

TEST(SyntheticVoice, RenderedAudioHasThePitchOfTheContour)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (auto vowel : { SyntheticVoice::Vowel::A, SyntheticVoice::Vowel::I, SyntheticVoice::Vowel::U })
        {
            SyntheticVoice v;
            v.setVowel(vowel).sustain(45.2, 0.4).sustain(70.7, 0.4).silence(0.2);
            const auto x = v.render(rate);
            // Two 0.4 s notes plus 0.2 s of silence make one second, rounded to whole samples.
            ASSERT_EQ(x.size(), size_t(std::llround(1.0 * rate)));

            for (double t : { 0.2, 0.6 })
            {
                // A 4096-sample frame from 0.2 s or 0.6 s ends inside its 0.4 s note at both
                // rates.
                const double hz = TestPitch::estimateFrequency(x, size_t(t * rate), 4096, rate);
                EXPECT_NEAR(TestPitch::cents(hz, v.frequencyAt(t)), 0.0, 3.0) << "t = " << t << " at " << rate;
            }
            float peak = 0.0f;
            for (float s : x)
                peak = std::max(peak, std::fabs(s));
            EXPECT_NEAR(peak, 0.5f, 1e-6f);
            // The resonators ring on briefly after the last pulse, then silence.
            for (size_t i = size_t(0.86 * rate); i < x.size(); ++i)
                ASSERT_LT(std::fabs(x[i]), 1e-5f) << "silence at " << i;
        }
    }
}
} // namespace
