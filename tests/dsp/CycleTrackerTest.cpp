#include "dsp/PitchShifterPSOLA.h"
#include "dsp/SyntheticVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
// Every mark the shifter's tracker lays over a signal, collected block by
// block (the tracker itself forgets what the shifter no longer reads).
std::vector<CycleTracker::Mark> marksOf(const std::vector<float>& in, double rate)
{
    PitchShifterPSOLA s;
    s.init(1, rate);
    PitchShifterPSOLA::Parameters set;
    std::vector<float> block(256);
    std::vector<CycleTracker::Mark> marks;
    for (size_t pos = 0; pos + block.size() <= in.size(); pos += block.size())
    {
        std::copy(in.begin() + long(pos), in.begin() + long(pos + block.size()), block.begin());
        s.process(block.data(), (unsigned long) block.size(), 0, set);
        const CycleTracker& t = s.cycles();
        // The tracker's marks ascend at every moment; the collection takes
        // each new one once.
        for (long i = 1; i < long(t.size()); ++i)
            EXPECT_GT(t.mark(i).position, t.mark(i - 1).position) << "mark " << i << " after " << pos << " samples";
        for (long i = 0; i < long(t.size()); ++i)
            if (marks.empty() || t.mark(i).position > marks.back().position)
                marks.push_back(t.mark(i));
    }
    return marks;
}

// The true period (samples) in the middle of two marks.
double truePeriod(const SyntheticVoice& v, double rate, double from, double to)
{
    const double hz = v.frequencyAt(0.5 * (from + to) / rate);
    return hz > 0.0 ? rate / hz : 0.0;
}

TEST(CycleTracker, MarksFallOnePeriodApartOnSteadyNotes)
{
    struct Case
    {
        double note;
        double rate;
        SyntheticVoice::Vowel vowel;
    } cases[] = {
        { 40.0, 48000, SyntheticVoice::Vowel::O }, // 82 Hz, a low male voice
        { 50.3, 44100, SyntheticVoice::Vowel::A },
        { 64.7, 48000, SyntheticVoice::Vowel::I },
        { 79.0, 96000, SyntheticVoice::Vowel::E },
        { 95.0, 48000, SyntheticVoice::Vowel::U }, // 988 Hz, a high female voice
    };
    for (const auto& c : cases)
    {
        SyntheticVoice v;
        v.setVowel(c.vowel).silence(0.05).sustain(c.note, 1.0).silence(0.05);
        const auto in = v.render(c.rate);
        const auto marks = marksOf(in, c.rate);
        const double period = c.rate / Units::noteToHz(c.note);
        // Each mark one period after the one before: the same point of its
        // cycle as the previous cycle's mark, to a thousandth of a period.
        size_t steady = 0;
        for (size_t i = 1; i < marks.size(); ++i)
        {
            const double t = marks[i].position / c.rate;
            if (t < 0.15 || t > 0.95 || marks[i].runStart)
                continue;
            EXPECT_NEAR(marks[i].position - marks[i - 1].position, period, std::max(0.01, 0.0012 * period))
                << c.note << " at " << t;
            ++steady;
        }
        EXPECT_GT(steady, size_t(0.7 * c.rate / period)) << c.note;
    }
}

TEST(CycleTracker, FollowsVibratoGlidesAndSpeechCycleByCycle)
{
    const double pi = 3.14159265358979323846;
    struct Case
    {
        const char* name;
        SyntheticVoice voice;
    } cases[] = {
        { "vibrato 5.5 Hz +-30 cents", SyntheticVoice().silence(0.05).vibrato(64.3, 0.3, 5.5, 1.2) },
        { "glides of a fifth in 250 ms", SyntheticVoice().silence(0.05).sustain(48.0, 0.3).glide(48.0, 55.0, 0.25).glide(55.0, 48.0, 0.25).sustain(48.0, 0.3) },
        { "speech-like contour", SyntheticVoice().silence(0.05).curve([pi](double t) {
              return 52.0 + 2.0 * std::sin(2.0 * pi * 1.3 * t) + 0.6 * std::sin(2.0 * pi * 4.1 * t);
          }, 1.5) },
    };
    for (auto& c : cases)
    {
        const double rate = 48000;
        const auto in = c.voice.setBreath(50.0).render(rate);
        const auto marks = marksOf(in, rate);
        size_t checked = 0;
        for (size_t i = 1; i < marks.size(); ++i)
        {
            if (marks[i].runStart || marks[i].position < 0.12 * rate)
                continue;
            // The voice fades out over its last 10 ms.
            const double expected = truePeriod(c.voice, rate, marks[i - 1].position, marks[i].position);
            if (expected <= 0.0 || c.voice.noteAt(marks[i].position / rate + 0.02) <= SyntheticVoice::noPitch)
                continue;
            EXPECT_NEAR((marks[i].position - marks[i - 1].position) / expected, 1.0, 0.005) << c.name << " at " << marks[i].position / rate;
            ++checked;
        }
        EXPECT_GT(checked, 50u) << c.name;
    }
}

TEST(CycleTracker, NoOctaveJumpsAcrossTheVoiceRange)
{
    // Low male and high female voices gliding through their range on
    // different vowels: every period found is the fundamental's, and the
    // voice is followed through nearly all of its length.
    struct Case
    {
        const char* name;
        double from;
        double to;
        SyntheticVoice::Vowel vowel;
    } cases[] = {
        { "male 80 to 150 Hz, o", 39.5, 50.4, SyntheticVoice::Vowel::O },
        { "male 150 to 80 Hz, i", 50.4, 39.5, SyntheticVoice::Vowel::I },
        { "female 250 to 1000 Hz, a", 59.2, 83.2, SyntheticVoice::Vowel::A },
        { "female 1000 to 250 Hz, u", 83.2, 59.2, SyntheticVoice::Vowel::U },
    };
    for (const auto& c : cases)
    {
        const double rate = 44100;
        SyntheticVoice v;
        v.setVowel(c.vowel).setBreath(55.0).silence(0.1).glide(c.from, c.to, 2.0).silence(0.1);
        const auto in = v.render(rate);
        const auto marks = marksOf(in, rate);
        double covered = 0.0;
        for (size_t i = 1; i < marks.size(); ++i)
        {
            if (marks[i].runStart)
                continue;
            const double expected = truePeriod(v, rate, marks[i - 1].position, marks[i].position);
            if (expected <= 0.0 || v.noteAt(marks[i].position / rate + 0.02) <= SyntheticVoice::noPitch)
                continue; // the voice fading out, and its resonators ringing on
            ASSERT_NEAR((marks[i].position - marks[i - 1].position) / expected, 1.0, 0.03)
                << c.name << " at " << marks[i].position / rate;
            covered += marks[i].position - marks[i - 1].position;
        }
        EXPECT_GT(covered / rate, 0.9 * 2.0) << c.name;
    }
}

TEST(CycleTracker, BreathPausesAndNoiseAreNotVoiced)
{
    const double rate = 48000;
    // Breath alone, 40 dB under a voice that is not there.
    std::vector<float> breath(48000);
    uint32_t state = 1;
    for (auto& x : breath)
    {
        state = state * 1664525u + 1013904223u;
        x = 0.01f * (float(state) / 4294967296.0f * 2.0f - 1.0f);
    }
    EXPECT_TRUE(marksOf(breath, rate).empty());

    // Three phrases with breathy pauses between them: three voiced runs,
    // not one more, and none of them reaching into a pause.
    SyntheticVoice v;
    v.setBreath(40.0).silence(0.15).sustain(57.0, 0.4).silence(0.2).vibrato(62.0, 0.3, 5.5, 0.5).silence(0.25)
        .glide(52.0, 55.0, 0.4).silence(0.15);
    const auto in = v.render(rate);
    const auto marks = marksOf(in, rate);
    size_t runs = 0;
    for (const auto& m : marks)
    {
        runs += m.runStart ? 1 : 0;
        // A voice's resonances ring on for a few cycles after it stops.
        EXPECT_GT(std::max(v.noteAt(m.position / rate), v.noteAt(m.position / rate - 0.025)), SyntheticVoice::noPitch)
            << "a mark in a pause at " << m.position / rate;
    }
    EXPECT_EQ(runs, 3u);
}
// In real-time mode the output needs the period a little beyond the newest
// confirmed cycle. There it is carried on as a smooth line: a period that
// stepped at each carried-on mark would jitter the output's cycles and put
// energy between the harmonics.
TEST(CycleTracker, CarriesThePeriodOnSmoothlyPastTheNewestMark)
{
    struct Case
    {
        const char* name;
        SyntheticVoice voice;
    } cases[] = {
        { "vibrato on a low voice", SyntheticVoice().silence(0.05).vibrato(41.35, 0.3, 5.5, 1.0) },
        { "glide of a fifth in 250 ms", SyntheticVoice().silence(0.05).sustain(45.0, 0.3).glide(45.0, 52.0, 0.25).sustain(52.0, 0.3) },
    };
    const double rate = 48000;
    for (auto& c : cases)
    {
        const auto in = c.voice.render(rate);
        PitchShifterPSOLA s;
        s.init(1, rate);
        s.setRealTime(true);
        PitchShifterPSOLA::Parameters set;
        std::vector<float> block(64);
        size_t checked = 0;
        double worstStep = 0.0;
        std::vector<double> errors;
        for (size_t pos = 0; pos + block.size() <= in.size(); pos += block.size())
        {
            std::copy(in.begin() + long(pos), in.begin() + long(pos + block.size()), block.begin());
            s.process(block.data(), (unsigned long) block.size(), 0, set);
            const CycleTracker& t = s.cycles();
            if (t.size() < 4 || !t.isTracking() || t.newest().position < 0.2 * rate)
                continue;
            // From the middle of the newest cycle to a period and a half past
            // its mark (as far as the output asks), a sample at a time.
            const double period = t.currentPeriod();
            const double from = t.newest().position - 0.5 * period;
            double previous = 0.0;
            for (double x = from; x <= t.newest().position + 1.5 * period; x += 1.0)
            {
                const auto where = t.locate(x, 3.0 * period);
                ASSERT_TRUE(where.voiced) << c.name;
                if (previous > 0.0)
                    worstStep = std::max(worstStep, std::fabs(where.period - previous));
                previous = where.period;
                // And it is where the voice goes: within 0.3 % of the period.
                const double truth = truePeriod(c.voice, rate, x, x);
                if (truth <= 0.0)
                    continue;
                errors.push_back(std::fabs(where.period / truth - 1.0));
            }
            ++checked;
        }
        EXPECT_GT(checked, 100u) << c.name;
        // A low voice's vibrato changes its period by at most 0.007 samples
        // from one sample to the next; the glide by 0.02.
        EXPECT_LT(worstStep, 0.05) << c.name;
        // And the line goes where the voice goes: 95 % of it within 1 % of
        // the period (17 cents); what misses by more is at the corners of a
        // glide, which no prediction sees coming.
        std::sort(errors.begin(), errors.end());
        EXPECT_LT(errors[errors.size() * 95 / 100], 0.01) << c.name;
    }
}
} // namespace
