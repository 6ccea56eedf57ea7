#include "dsp/PitchCorrection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tonra;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

NoteChooser::Choice holding(float note, float centre, uint32_t id = 1, double since = 0.0, uint32_t phrase = 1)
{
    NoteChooser::Choice c;
    c.voiced = true;
    c.note = note;
    c.centre = centre;
    c.id = id;
    c.since = since;
    c.phrase = phrase;
    return c;
}

PitchCorrection::Settings settings(float speedSeconds, float humanize = 0.0f, float naturalVibrato = 0.0f,
                                   float amount = 1.0f)
{
    PitchCorrection::Settings s;
    s.amount = amount;
    s.speed = speedSeconds;
    s.humanize = humanize;
    s.naturalVibrato = naturalVibrato;
    return s;
}

TEST(PitchCorrection, AtSpeedZeroTheVoiceSitsOnTheNoteWhateverItsPitch)
{
    PitchCorrection c;
    // A voice swinging +-0.8 semitone around 64.3, the note held E4.
    for (int i = 0; i < 200; ++i)
    {
        const double t = i * 240.0;
        const float x = 64.3f + 0.8f * float(std::sin(2.0 * pi * 5.5 * t / rate));
        EXPECT_NEAR(x + c.correct(t, t, x, holding(64.0f, 64.3f), 0.0f, settings(0.0f), rate), 64.0f, 1e-4f) << i;
    }
    EXPECT_EQ(c.target(), 64.0f);
}

TEST(PitchCorrection, ANewNoteIsReachedInOneGlideOfCorrectionSpeed)
{
    // Held E4, then F4 from sample 48000 on, speed 50 ms (2400 samples): one
    // straight glide from E4 to F4 however the voice moves meanwhile, then
    // on F4. The correction is not restarted by each new pitch. (The
    // singer's own wavering is taken out, NaturalVibrato -100 %, so that the
    // glide alone is seen.)
    PitchCorrection c;
    const float speed = 0.05f;
    const double change = 48000.0;
    for (double t = 0.0; t <= change + 4000.0; t += 100.0)
    {
        const bool after = t >= change;
        const float x = after ? 64.6f + 0.2f * float(std::sin(t / 700.0)) : 64.1f; // wandering on the way
        const auto choice = after ? holding(65.0f, 64.6f, 2, change) : holding(64.0f, 64.1f, 1);
        const float sung = x + c.correct(t, t, x, choice, 0.0f, settings(speed, 0.0f, -1.0f), rate);
        if (!after)
        {
            if (t > 4000.0)
            {
                EXPECT_NEAR(sung, 64.0f, 1e-3f) << t; // the first note reached long ago
            }
            continue;
        }
        const double progress = std::min((t - change) / (double(speed) * rate), 1.0);
        EXPECT_NEAR(sung, 64.0 + progress, 1e-3) << "at " << (t - change) << " samples into the glide";
    }
}

TEST(PitchCorrection, APhraseStartsFromTheVoiceItselfAndTheAmountScalesTheCorrection)
{
    for (float amount : { 1.0f, 0.5f })
    {
        PitchCorrection c;
        const auto choice = holding(60.0f, 60.4f);
        // At the first mark of the phrase the voice is heard as sung...
        EXPECT_NEAR(c.correct(0.0, 0.0, 60.4f, choice, 0.0f, settings(0.02f, 0, 0, amount), rate), 0.0f, 1e-5f);
        // ...halfway through the glide half corrected, after it all of it.
        EXPECT_NEAR(c.correct(480.0, 480.0, 60.4f, choice, 0.0f, settings(0.02f, 0, 0, amount), rate), -0.2f * amount, 1e-4f);
        EXPECT_NEAR(c.correct(2000.0, 2000.0, 60.4f, choice, 0.0f, settings(0.02f, 0, 0, amount), rate), -0.4f * amount, 1e-4f);
    }
    // Nothing at all with the correction off or nothing to go to.
    PitchCorrection c;
    EXPECT_EQ(c.correct(0.0, 0.0, 60.4f, holding(60.0f, 60.4f), 0.0f, settings(0.0f, 0, 0, 0.0f), rate), 0.0f);
    EXPECT_EQ(c.correct(0.0, 0.0, 60.4f, holding(Units::noPitch, 60.4f), 0.0f, settings(0.0f), rate), 0.0f);
    EXPECT_EQ(c.target(), Units::noPitch);
}

// How deep the sung vibrato comes out around the note: the output's swing
// over the input's, on a note held for a while.
double vibratoKept(float speed, float humanize, float naturalVibrato, double heldFor)
{
    PitchCorrection c;
    const float note = 64.0f;
    const float centre = 64.2f;
    double in = 0.0;
    double out = 0.0;
    const double start = 0.0;
    const double end = heldFor * rate;
    for (double t = start; t < end; t += 96.0)
    {
        const float swing = 0.5f * float(std::sin(2.0 * pi * 5.5 * t / rate));
        const float x = centre + swing;
        const float sung = x + c.correct(t, t, x, holding(note, centre), 0.0f, settings(speed, humanize, naturalVibrato), rate);
        if (t > end - 0.4 * rate) // the last 0.4 s
        {
            in += double(swing) * swing;
            out += double(sung - note) * double(sung - note);
        }
    }
    return std::sqrt(out / in);
}

TEST(PitchCorrection, NaturalVibratoScalesTheSingersOwnVibratoAroundTheNote)
{
    struct Case
    {
        float speed;
        float natural;
        double kept;
        double tolerance;
    } cases[] = {
        { 0.0f, 0.0f, 0.0, 0.01 },   // hard: nothing of it
        { 0.0f, 0.5f, 0.5, 0.03 },   // half of it put back, even at speed 0
        { 0.0f, 1.0f, 1.0, 0.03 },   // all of it
        { 0.0f, -1.0f, 0.0, 0.01 },
        { 0.2f, -1.0f, 0.0, 0.05 },  // none even at a slow speed (the centre's offset is corrected)
        { 0.2f, 1.0f, 1.0, 0.05 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(vibratoKept(c.speed, 0.0f, c.natural, 1.0), c.kept, c.tolerance) << c.speed << " s, " << c.natural;
    // Left alone, a slow speed lets much of it through, a fast one little.
    EXPECT_GT(vibratoKept(0.2f, 0.0f, 0.0f, 1.0), 0.8);
    EXPECT_LT(vibratoKept(0.01f, 0.0f, 0.0f, 1.0), 0.2);
}

TEST(PitchCorrection, HumanizeCorrectsSustainedNotesMoreGently)
{
    // At speed 0 a note held 1.2 s keeps much of its vibrato at Humanize
    // 100 %, none at 0; a note of 0.3 s is corrected at the speed alike.
    EXPECT_LT(vibratoKept(0.0f, 0.0f, 0.0f, 1.2), 0.01);
    EXPECT_GT(vibratoKept(0.0f, 1.0f, 0.0f, 1.2), 0.7);
    EXPECT_GT(vibratoKept(0.0f, 0.5f, 0.0f, 1.2), 0.4);
    EXPECT_LT(vibratoKept(0.0f, 1.0f, 0.0f, 0.3), 0.05);
    EXPECT_NEAR(vibratoKept(0.02f, 1.0f, 0.0f, 0.3), vibratoKept(0.02f, 0.0f, 0.0f, 0.3), 0.02);
}
} // namespace
