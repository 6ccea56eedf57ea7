/*
 * End-to-end tests of TonraDSPKernel driven through KernelRig. Each test renders a SyntheticVoice,
 * sets kernel parameters by their TonraParam identifiers and runs the audio through. It then
 * measures the output's pitch from TestPitch frame estimates, or its level at chosen frequencies
 * with a Goertzel filter. Outside real-time mode the output lags by the reported latency, so
 * measurements read the output that many samples later. The tests cover latency, scale correction
 * and note switches, transposition, Flatten, the dry/wet crossfade, output gain, unison panning,
 * vibrato, the reference pitch and the pitch feed.
 */
#include "KernelRig.h"
#include "PitchEstimate.h"

#include "dsp/SyntheticVoice.h"
#include "dsp/TonraDSPKernel.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;
using TestRig::KernelRig;

constexpr double pi = 3.14159265358979323846;

// Median of frame estimates of out over [from, to) seconds of the input's
// time line (the output is read latency samples later).
double medianFrequency(const std::vector<float>& out, double rate, double from, double to, unsigned latency,
                       size_t frame = 4096)
{
    std::vector<double> f;
    // Frames start every 20 ms and must end before to. Frames where the estimator gives no
    // positive frequency are dropped.
    for (double t = from; t + double(frame) / rate < to; t += 0.02)
    {
        const double hz = TestPitch::estimateFrequency(out, size_t(t * rate) + latency, frame, rate);
        if (hz > 0.0)
            f.push_back(hz);
    }
    if (f.empty())
        return 0.0;
    // nth_element places the middle value, or the upper middle of an even count, at f.size() / 2
    // without a full sort, so a few outlying frames cannot shift the result.
    std::nth_element(f.begin(), f.begin() + long(f.size() / 2), f.end());
    return f[f.size() / 2];
}

double nearestInScale(double note, const std::vector<int>& degrees)
{
    double best = 0.0;
    double distance = 1e9;
    // Candidates cover notes 0..131, and the strict < keeps the lower of two equally near ones, so
    // 61 goes to 60.
    for (int octave = 0; octave < 11; ++octave)
        for (int d : degrees)
        {
            const double candidate = 12.0 * octave + d;
            if (std::fabs(candidate - note) < distance)
            {
                distance = std::fabs(candidate - note);
                best = candidate;
            }
        }
    return best;
}

// Power of x[from, from + n) at one frequency (Goertzel).
double powerAt(const std::vector<float>& x, size_t from, size_t n, double hz, double rate)
{
    // A Goertzel recursion at angular frequency w. The Hann window keeps leakage from voices a
    // semitone away out of the measured bin.
    const double w = 2.0 * pi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
        const double s = window * x[from + i] + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // Squared magnitude from the last two states, normalised by n squared.
    return (s1 * s1 + s2 * s2 - c * s1 * s2) / double(n * n);
}

TEST(TonraDSPKernel, ReportsTheAnalysisLengthAsLatency)
{
    const struct
    {
        double rate;
        int latency;
    } cases[] = { { 44100, 2048 }, { 48000, 2048 }, { 88200, 4096 }, { 96000, 4096 }, { 176400, 8192 }, { 192000, 8192 } };
    for (const auto& c : cases)
    {
        KernelRig rig(c.rate);
        EXPECT_EQ(rig.kernel->getLatency(), c.latency) << c.rate;
        rig.set(RealTime, 1);
        // Real-time mode must report no latency at all.
        EXPECT_EQ(rig.kernel->getLatency(), 0) << c.rate;
    }
}

TEST(TonraDSPKernel, CorrectsSustainedNotesToTheScale)
{
    // Off-key sustained notes joined by glides, with a vibrato passage and
    // silences, corrected to C major at full strength.
    SyntheticVoice voice;
    voice.sustain(61.4, 0.8).glide(61.4, 64.3, 0.15).sustain(64.3, 0.8).silence(0.3).sustain(66.6, 0.8)
        .glide(66.6, 58.8, 0.2).sustain(58.8, 0.8).vibrato(69.45, 0.3, 5.0, 0.6).sustain(69.45, 0.8);
    const std::vector<int> major { 0, 2, 4, 5, 7, 9, 11 };

    for (float speedMs : { 0.0f, 15.0f })
    {
        for (double rate : { 48000.0, 96000.0 })
        {
            KernelRig rig(rate);
            rig.set(TuneState, 1);
            rig.set(TuneCorrection, 100);
            // With Key 0 the test treats Scale 1 as C major: its targets come from the major
            // degrees below.
            rig.set(Scale, 1);
            rig.set(Key, 0);
            rig.set(CorrectionSpeed, speedMs);
            const auto in = voice.render(rate);
            const auto out = rig.run(in);
            const unsigned latency = unsigned(rig.kernel->getLatency());

            double start = 0.0;
            for (const auto& s : voice.getSegments())
            {
                const double from = start;
                start += s.seconds;
                // Only steady voiced segments of at least 0.5 s are measured, because glides,
                // vibrato and silences have no single target.
                if (!s.voiced || s.startNote != s.endNote || s.vibratoDepth != 0.0 || s.seconds < 0.5)
                    continue;
                // Skips the first 0.2 s so the 15 ms correction has settled, and stops 0.05 s
                // before the segment ends.
                const double hz = medianFrequency(out.left, rate, from + 0.2, from + s.seconds - 0.05, latency);
                // 61.4 goes to 62, 64.3 to 64, 66.6 to 67 (0.4 away, against 1.6 to F), and 58.8
                // to 59.
                const double target = nearestInScale(s.startNote, major);
                const double targetHz = Units::noteToHz(target);
                EXPECT_NEAR(TestPitch::cents(hz, targetHz), 0.0, 10.0)
                    << "note " << s.startNote << " at " << rate << " Hz, speed " << speedMs << " ms";
            }
        }
    }
}

TEST(TonraDSPKernel, TuningOffLeavesThePitchAlone)
{
    SyntheticVoice voice;
    voice.sustain(61.4, 1.0);
    KernelRig rig(48000);
    rig.set(TuneState, 0);
    rig.set(TuneCorrection, 100);
    const auto out = rig.run(voice.render(48000));
    // 2048 is the kernel's latency at 48 kHz.
    const double hz = medianFrequency(out.left, 48000, 0.3, 0.95, 2048);
    EXPECT_NEAR(TestPitch::frequencyToNote(hz), 61.4, 0.05);
}

TEST(TonraDSPKernel, TransposesByTheInterval)
{
    struct Case
    {
        const char* name;
        float semitones;
        double ratio;
        double tolerance; // relative
        double rate;
        bool realTime = false;
    } cases[] = {
        { "+12 halves the period", 12.0f, 2.0, 0.005, 48000 },
        { "+7 is a fifth", 7.0f, 1.498, 0.005, 48000 },
        { "-5 is a fourth down", -5.0f, std::pow(2.0, -5.0 / 12.0), 0.005, 48000 },
        { "+12 at 192 kHz", 12.0f, 2.0, 0.005, 192000 },
        { "+7 at 44.1 kHz", 7.0f, 1.498, 0.005, 44100 },
        { "+7 in real-time mode", 7.0f, 1.498, 0.005, 48000, true },
        { "-12 in real-time mode", -12.0f, 0.5, 0.005, 48000, true },
    };
    for (const auto& c : cases)
    {
        SyntheticVoice voice;
        voice.sustain(55.3, 1.2);
        const auto in = voice.render(c.rate);
        KernelRig rig(c.rate);
        rig.set(Pitch, c.semitones);
        rig.set(RealTime, c.realTime ? 1.0f : 0.0f);
        const auto out = rig.run(in);
        // The input's own pitch is measured, so the ratio does not depend on how exactly the voice
        // renders 55.3.
        const double inHz = medianFrequency(in, c.rate, 0.3, 1.1, 0);
        const double outHz = medianFrequency(out.left, c.rate, 0.3, 1.1, unsigned(rig.kernel->getLatency()));
        // +7 expects 1.498 against 2^(7/12) ≈ 1.4983, well inside the 0.5 % tolerance.
        EXPECT_NEAR(outHz / inHz, c.ratio, c.ratio * c.tolerance) << c.name;
    }
}

TEST(TonraDSPKernel, FlattensToTheNoteWhateverTheInput)
{
    const double c4 = Units::noteToHz(60.0); // 261.63 Hz
    struct Case
    {
        double inputNote;
        double rate;
    } cases[] = { { 52.0, 48000 }, { 57.3, 48000 }, { 64.8, 48000 }, { 70.2, 48000 }, { 47.5, 44100 },
                  { 63.3, 96000 }, { 58.1, 192000 } };
    for (const auto& c : cases)
    {
        SyntheticVoice voice;
        voice.sustain(c.inputNote, 1.0);
        KernelRig rig(c.rate);
        // With mode 1, the test expects every input from 47.5 to 70.2 to come out at FlattenNote
        // 60.
        rig.set(PitchShiftingMode, 1);
        rig.set(FlattenNote, 60);
        const auto out = rig.run(voice.render(c.rate));
        const double hz = medianFrequency(out.left, c.rate, 0.3, 0.95, unsigned(rig.kernel->getLatency()));
        EXPECT_NEAR(TestPitch::cents(hz, c4), 0.0, 5.0) << "input " << c.inputNote << " at " << c.rate;
    }
}

TEST(TonraDSPKernel, DryWetMixIsLatencyMatched)
{
    const double rate = 48000;
    SyntheticVoice voice;
    voice.sustain(57.0, 0.4).glide(57, 62, 0.1).silence(0.1).sustain(62, 0.3);
    const auto left = voice.render(rate);
    std::vector<float> right(left.size());
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = 0.3f * float(std::sin(0.01 * double(i))); // a different right channel

    auto runWith = [&](float mix, bool realTime) {
        KernelRig rig(rate);
        rig.set(RealTime, realTime ? 1.0f : 0.0f);
        rig.set(DryWet, mix);
        // Runs in 480-frame blocks. The right channel differs from the left, so any mixing of
        // channels shows up.
        return rig.run(left, &right, 480);
    };

    // Dry only: exactly the input, delayed by N in normal mode.
    const auto dry = runWith(0, false);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // The comparison is bit-exact: a pure 2048-sample delay with zeros before the first input
        // sample.
        const float wantL = i >= 2048 ? left[i - 2048] : 0.0f;
        const float wantR = i >= 2048 ? right[i - 2048] : 0.0f;
        ASSERT_EQ(dry.left[i], wantL) << i;
        ASSERT_EQ(dry.right[i], wantR) << i;
    }
    const auto dryNow = runWith(0, true);
    // Without latency the dry output must equal the input exactly.
    EXPECT_EQ(dryNow.left, left);
    EXPECT_EQ(dryNow.right, right);

    // The crossfade law: both paths at full level in the middle, each fading
    // with a 1.5 power towards its end.
    const auto wet = runWith(100, false);
    struct Case
    {
        float mix;
        float dryGain;
        float wetGain;
    } cases[] = { { 50, 1.0f, 1.0f }, { 75, std::pow(0.5f, 1.5f), 1.0f }, { 25, 1.0f, std::pow(0.5f, 1.5f) } };
    for (const auto& c : cases)
    {
        const auto mixed = runWith(c.mix, false);
        double worst = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
            worst = std::max(worst, std::fabs(double(mixed.left[i]) - (dry.left[i] * c.dryGain + wet.left[i] * c.wetGain)));
        EXPECT_LT(worst, 1e-5) << "mix " << c.mix;
    }
}

TEST(TonraDSPKernel, OutputGainScalesTheOutput)
{
    SyntheticVoice voice;
    voice.sustain(60.0, 0.5);
    const auto in = voice.render(48000);
    KernelRig unity(48000);
    const auto reference = unity.run(in);
    for (float db : { -20.0f, 6.0f })
    {
        KernelRig rig(48000);
        rig.set(OutputGain, db);
        const auto out = rig.run(in);
        // -20 dB gives 0.1 and +6 dB about 1.995.
        const double factor = Units::dbToGain(db);
        // Checks every 13th sample, with 1e-5 absolute plus 1e-5 relative tolerance.
        for (size_t i = 0; i < in.size(); i += 13)
            ASSERT_NEAR(out.left[i], reference.left[i] * factor, 1e-5 + 1e-5 * std::fabs(reference.left[i])) << db << " dB at " << i;
    }
}

TEST(TonraDSPKernel, ThreeUnisonVoicesArePannedLeftCentreRight)
{
    // Detune 100 % spreads the voices a whole semitone apart, so each can be
    // found by its own fundamental in each channel.
    const double rate = 48000;
    SyntheticVoice voice;
    voice.sustain(57.0, 1.5);
    const auto in = voice.render(rate);
    KernelRig rig(rate);
    rig.set(UnisonVoiceCount, 3);
    rig.set(UnisonDetune, 100);
    rig.set(UnisonStereo, 100);
    const auto out = rig.run(in);

    KernelRig single(rate);
    const auto solo = single.run(in);

    // The window starts at 0.5 s plus the 2048-sample latency and spans 32768 samples (about 0.68
    // s), ending before the 1.5 s note does.
    const size_t from = size_t(0.5 * rate) + 2048;
    const size_t n = 32768;
    // Note 57 is A3, 220 Hz.
    const double f = 220.0;
    const double low = f * std::pow(2.0, -1.0 / 12.0);
    const double high = f * std::pow(2.0, 1.0 / 12.0);
    // The 1e-30 floor keeps log10 finite for a channel with no power at that frequency.
    auto db = [](double p) { return 10.0 * std::log10(p + 1e-30); };

    // Voice 0, a semitone down, only on the left; voice 2, a semitone up,
    // only on the right; voice 1 in the middle on both.
    EXPECT_GT(db(powerAt(out.left, from, n, low, rate)) - db(powerAt(out.right, from, n, low, rate)), 30.0);
    EXPECT_GT(db(powerAt(out.right, from, n, high, rate)) - db(powerAt(out.left, from, n, high, rate)), 30.0);
    EXPECT_NEAR(db(powerAt(out.left, from, n, f, rate)), db(powerAt(out.right, from, n, f, rate)), 0.5);

    // Each voice sits 5.6 dB below a single voice.
    const double soloLevel = db(powerAt(solo.left, from, n, f, rate));
    // -5.6 dB is a level factor of about 0.525 per voice.
    EXPECT_NEAR(db(powerAt(out.left, from, n, f, rate)) - soloLevel, -5.6, 1.0);
    EXPECT_NEAR(db(powerAt(out.left, from, n, low, rate)) - soloLevel, -5.6, 1.0);
}

TEST(TonraDSPKernel, VibratoSwingsByTheAmountAtTheSpeed)
{
    const double rate = 48000;
    SyntheticVoice voice;
    voice.sustain(57.0, 2.0);
    const auto in = voice.render(rate);

    struct Case
    {
        float amount;
        double swing; // semitones, peak
    } cases[] = { { 100, 1.0 }, { 50, 0.5 }, { 0, 0.0 } };
    for (const auto& c : cases)
    {
        KernelRig rig(rate);
        rig.set(VibratoAmount, c.amount);
        rig.set(VibratoSpeed, 4.0f);
        const auto out = rig.run(in);

        std::vector<double> track;
        // Samples the pitch every 5 ms over 1.3 s with short 1024-sample frames, in semitones from
        // 57. Frames with no pitch count as 0.
        for (double t = 0.6; t < 1.9; t += 0.005)
        {
            const double hz = TestPitch::estimateFrequency(out.left, size_t(t * rate) + 2048, 1024, rate);
            track.push_back(hz > 0 ? TestPitch::frequencyToNote(hz) - 57.0 : 0.0);
        }
        const auto [lo, hi] = std::minmax_element(track.begin(), track.end());
        EXPECT_NEAR(*hi, c.swing, 0.12) << c.amount;
        EXPECT_NEAR(*lo, -c.swing, 0.12) << c.amount;

        if (c.amount > 0)
        {
            // Upward crossings of the centre: one per cycle of the LFO.
            int crossings = 0;
            for (size_t i = 1; i < track.size(); ++i)
                crossings += track[i - 1] < 0.0 && track[i] >= 0.0;
            // At 4 Hz over 1.3 s there are about 5.2 cycles, so 5.2 ± 1 upward crossings.
            EXPECT_NEAR(crossings, 1.3 * 4.0, 1.0) << c.amount;
        }
    }
}
TEST(TonraDSPKernel, TheReferencePitchMovesCorrectionAndFlatten)
{
    struct Case
    {
        const char* name;
        int mode;
        float flattenNote;
        double sungNote; // on the 440 Hz grid
        float reference;
        double expectedHz;
    } cases[] = {
        { "an A4 sung at 440 Hz corrected to 432 Hz", 0, 60, 69.0, 432.0f, 432.0 },
        { "a sharp A4 corrected to 432 Hz", 0, 60, 68.95, 432.0f, 432.0 },
        { "a flat A4 pulled up to 432 Hz", 0, 60, 68.45, 432.0f, 432.0 },
        { "an A4 sung at 440 Hz pulled up to 444 Hz", 0, 60, 69.0, 444.0f, 444.0 },
        { "C4 corrected against 415 Hz", 0, 60, 58.8, 415.0f, 415.0 * std::pow(2.0, -9.0 / 12.0) },
        { "the same C4 at 440 Hz", 0, 60, 59.8, 440.0f, 440.0 * std::pow(2.0, -9.0 / 12.0) },
        { "Flatten's A4 at 432 Hz", 1, 69, 64.2, 432.0f, 432.0 },
        { "Flatten's A4 at 440 Hz", 1, 69, 64.2, 440.0f, 440.0 },
    };
    // With 432 Hz the grid sits 0.318 semitones down, so a sung 68.45 is 0.23 from 68.682 and
    // rises to A4 = 432 Hz. Against 415 Hz (offset -1.013), 58.8 lands on 58.987, which is C4 on
    // that grid.
    for (const auto& c : cases)
    {
        SyntheticVoice voice;
        voice.sustain(c.sungNote, 1.2);
        KernelRig rig(48000);
        rig.set(TuneState, 1);
        rig.set(TuneCorrection, 100);
        rig.set(Scale, 0); // chromatic: every note of the reference's grid
        rig.set(PitchShiftingMode, float(c.mode));
        rig.set(FlattenNote, c.flattenNote);
        rig.set(Reference, c.reference);
        const auto out = rig.run(voice.render(48000));
        // 2048 is the latency at 48 kHz.
        const double hz = medianFrequency(out.left, 48000, 0.3, 1.15, 2048);
        EXPECT_NEAR(TestPitch::cents(hz, c.expectedHz), 0.0, 2.0) << c.name;
    }
}

TEST(TonraDSPKernel, NotesSwitchedOffAreSkipped)
{
    // C major throughout; the cents are measured against the 440 Hz grid.
    struct Case
    {
        const char* name;
        std::vector<int> off; // pitch classes switched off
        double sungNote;
        double expectedNote;
    } cases[] = {
        { "all on: E stays E", {}, 64.2, 64.0 },
        { "E off: a voice on E goes to F, the nearest left", { 4 }, 64.2, 65.0 },
        { "E and F off: it goes down to D", { 4, 5 }, 64.2, 62.0 },
        { "B off: B goes up to the C above", { 11 }, 70.9, 72.0 },
        { "notes outside the scale off: nothing changes", { 1, 3, 6, 8, 10 }, 61.4, 62.0 },
        { "every note of the scale off: the pitch passes unchanged", { 0, 2, 4, 5, 7, 9, 11 }, 61.4, 61.4 },
        { "every note off: unchanged", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 64.3, 64.3 },
    };
    // With E and F off, 64.2 is 2.2 from D and 2.8 from G, so it goes to D.
    for (const auto& c : cases)
    {
        SyntheticVoice voice;
        voice.sustain(c.sungNote, 1.2);
        KernelRig rig(48000);
        rig.set(TuneState, 1);
        rig.set(TuneCorrection, 100);
        rig.set(CorrectionSpeed, 0);
        rig.set(Scale, 1);
        rig.set(Key, 0);
        for (int pc : c.off)
            rig.set(noteSwitch(pc), 0);
        const auto out = rig.run(voice.render(48000));
        const double hz = medianFrequency(out.left, 48000, 0.3, 1.15, 2048);
        // A 0.05 semitone tolerance is 5 cents.
        EXPECT_NEAR(TestPitch::frequencyToNote(hz), c.expectedNote, 0.05) << c.name;
    }
}

TEST(TonraDSPKernel, PitchFeedCarriesWhatTheCorrectionUsed)
{
    // A sung line in A minor against A4 = 442 Hz, corrected at once and in
    // full: the feed gets one point per output mark of the lead voice, on
    // the output's time line.
    const double rate = 48000;
    SyntheticVoice voice;
    voice.sustain(57.3, 0.6).glide(57.3, 60.4, 0.2).sustain(60.4, 0.6).silence(0.25).sustain(63.7, 0.6);
    const auto in = voice.render(rate);
    KernelRig rig(rate);
    rig.set(TuneState, 1);
    rig.set(TuneCorrection, 100);
    rig.set(CorrectionSpeed, 0);
    // The checks below treat Scale 2 with Key 9 as A natural minor.
    rig.set(Scale, 2);
    rig.set(Key, 9);
    rig.set(Reference, 442);
    auto& kernel = *rig.kernel;
    // p.time is counted in samples, so the feed rate must equal the sample rate.
    EXPECT_EQ(kernel.pitchFeedRate.load(), rate);

    // Read as the editor does, in bites between blocks.
    std::vector<PitchFeed::Point> fed;
    // bite is as large as the feed, so each read can drain it fully.
    std::vector<PitchFeed::Point> bite(kernel.pitchFeed.capacity());
    const unsigned long block = 480;
    std::vector<float> left = in, right = in;
    BufferList bus;
    for (size_t pos = 0; pos < in.size(); pos += block)
    {
        const unsigned long frames = (unsigned long) std::min<size_t>(block, in.size() - pos);
        bus.channels[0] = left.data() + pos;
        bus.channels[1] = right.data() + pos;
        // Input and output share one buffer list, so processing works in place on the copies left
        // and right.
        kernel.setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });
        kernel.process(frames, 0, 0);
        // read returns how many points it copied into bite.
        const size_t n = kernel.pitchFeed.read(bite.data(), bite.size());
        fed.insert(fed.end(), bite.begin(), bite.begin() + long(n));
    }
    // Nothing was lost between the per-block reads.
    EXPECT_EQ(kernel.pitchFeed.dropped(), 0u);

    // 12 log2(442/440) ≈ 0.0785 semitones.
    const double offset = 12.0 * std::log2(442.0 / 440.0);
    struct Sums
    {
        double input = 0.0;
        int count = 0;
        double start = 0.0, end = 0.0;
    };
    std::map<double, Sums> sustained; // by sung note
    int voicedPoints = 0;
    for (size_t i = 0; i < fed.size(); ++i)
    {
        const auto& p = fed[i];
        if (i > 0)
        {
            ASSERT_GT(p.time, fed[i - 1].time);
        }
        // Points with an input note at or below -1500 carry no pitch and are skipped.
        if (p.inputNote <= -1500.0f)
            continue;
        ++voicedPoints;
        // Corrected at once and in full: the output is the target, so the
        // point's input is the one the correction moved.
        EXPECT_NEAR(p.outputNote, p.targetNote, 0.01) << "at " << p.time;
        // The target is a note of A natural minor on the 442 Hz grid.
        const double onGrid = double(p.targetNote) - offset;
        EXPECT_NEAR(onGrid, std::round(onGrid), 1e-3) << "at " << p.time;
        // The double modulo keeps the pitch class in 0..11 for negative notes.
        const int pc = ((int(std::round(onGrid)) % 12) + 12) % 12;
        EXPECT_TRUE(pc == 9 || pc == 11 || pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7) << pc;

        // On the sustained notes (heard 2048 samples after they were sung).
        const double t = (double(p.time) - 2048.0) / rate;
        double start = 0.0;
        const auto* segment = voice.segmentAt(t, &start);
        // Only steady segments count, without their first 0.1 s and last 0.05 s.
        if (segment != nullptr && segment->voiced && segment->startNote == segment->endNote &&
            t > start + 0.1 && t < start + segment->seconds - 0.05)
        {
            auto& sums = sustained[segment->startNote];
            sums.input += p.inputNote;
            // The first point sets start and every point moves end, so count - 1 intervals span
            // end - start.
            if (sums.count++ == 0)
                sums.start = t;
            sums.end = t;
        }
    }
    EXPECT_GT(voicedPoints, 300);
    // What was sung, one point per output period.
    ASSERT_EQ(sustained.size(), 3u);
    for (const auto& [note, sums] : sustained)
    {
        // Snaps the sung note to the 442 grid: 57.3 - 0.0785 rounds to 57, so the target is
        // 57.0785.
        const double target = std::round(note - offset) + offset;
        const double perSecond = double(sums.count - 1) / (sums.end - sums.start);
        // The mean input note should match what was sung.
        EXPECT_NEAR(sums.input / sums.count, note, 0.05) << note;
        // One point per output period makes the point rate equal the target's frequency. For
        // 57.0785 that is 440 * 2^((57.0785 - 69) / 12) ≈ 221 Hz.
        EXPECT_NEAR(perSecond, 440.0 * std::pow(2.0, (target - 69.0) / 12.0), 3.0) << note;
    }
}
} // namespace
