/*
 * Tests `PitchTracking` against synthetic signals whose pitch is known, and tests its peak-list
 * pitch picker directly. `detect` builds a fresh tracker per frame, runs a single `process` call,
 * and reads `pitch` as a note number, where -1500 means no pitch was found. The `sigmund_getpitch`
 * tests skip the spectrum and pass hand-built peak lists, checking how the histogram threshold and
 * the count of peaks considered shape the answer.
 */
#include "PitchEstimate.h"

#include "dsp/PitchTracking.h"
#include "parameters/Units.h"
#include "dsp/SyntheticVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tonra;

namespace
{
constexpr double pi = 3.14159265358979323846;

std::vector<float> sine(double hz, double rate, size_t n, double level = 0.5)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(level * std::sin(2.0 * pi * hz * double(i) / rate));
    return x;
}

// A ramp from -0.5 to 0.5 that is rich in harmonics, so a detector that locks onto a harmonic
// instead of the fundamental gets caught.
std::vector<float> sawtooth(double hz, double rate, size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double phase = hz * double(i) / rate;
        x[i] = float(0.5 * (2.0 * (phase - std::floor(phase)) - 1.0));
    }
    return x;
}

// A new tracker per call keeps state from carrying between cases. The frame is copied because
// `process` takes a writable buffer.
float detect(const std::vector<float>& frame, double rate)
{
    PitchTracking tracker;
    tracker.init(1, rate);
    std::vector<float> copy = frame;
    tracker.process(copy.data(), (unsigned long) copy.size(), ProcessBlockParameters());
    return tracker.pitch;
}

TEST(PitchTracking, AnalysisLengthIsTheLargestPowerOfTwoWithin50ms)
{
    const struct
    {
        double rate;
        unsigned long n;
    } cases[] = { { 22050, 1024 }, { 44100, 2048 }, { 48000, 2048 }, { 88200, 4096 },
                  { 96000, 4096 }, { 176400, 8192 }, { 192000, 8192 } };
    // At 44.1 kHz, 2048 samples is about 46 ms, while 4096 would be about 93 ms and over the
    // limit. At 22.05 kHz, 1024 samples is again about 46 ms.
    for (const auto& c : cases)
        EXPECT_EQ(PitchTracking::analysisLengthFor(c.rate), c.n) << c.rate;
}

TEST(PitchTracking, MeasuresTheFundamental)
{
    SyntheticVoice low;
    low.sustain(50.3, 0.3);
    const std::vector<float> lowVowel = low.render(48000);
    SyntheticVoice high;
    high.setVowel(SyntheticVoice::Vowel::I).sustain(79.6, 0.3);
    const std::vector<float> highVowel = high.render(96000);

    struct Case
    {
        const char* name;
        std::vector<float> frame;
        double rate;
        float note;
        float tolerance;
    };
    // Each frame's length equals the analysis length for its rate. Vowel frames start 100 ms into
    // their render: sample 4800 at 48 kHz and 9600 at 96 kHz. For reference, note 69 is 440 Hz and
    // note 45 is 110 Hz.
    const std::vector<Case> cases = {
        { "440 Hz sine at 44.1 kHz", sine(440.0, 44100, 2048), 44100, 69.0f, 0.05f },
        { "110 Hz sawtooth: the fundamental, not a harmonic", sawtooth(110.0, 44100, 2048), 44100, 45.0f, 0.05f },
        { "sung vowel at 50.3, 48 kHz", std::vector<float>(lowVowel.begin() + 4800, lowVowel.begin() + 4800 + 2048), 48000, 50.3f, 0.1f },
        { "sung vowel at 79.6, 96 kHz", std::vector<float>(highVowel.begin() + 9600, highVowel.begin() + 9600 + 4096), 96000, 79.6f, 0.1f },
        { "440 Hz sine at 192 kHz (8192-sample frame)", sine(440.0, 192000, 8192), 192000, 69.0f, 0.05f },
        { "sawtooth at 176.4 kHz", sawtooth(110.0, 176400, 8192), 176400, 45.0f, 0.05f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(detect(c.frame, c.rate), c.note, c.tolerance) << c.name;
}

TEST(PitchTracking, NoPitchInSilenceOrOutsideItsFrameLimits)
{
    // An all-zero frame yields the no-pitch value.
    EXPECT_EQ(detect(std::vector<float>(2048, 0.0f), 44100), -1500.0f);

    PitchTracking tracker;
    tracker.init(1, 44100);
    // 16 samples is below the shortest frame the tracker analyses, and twice `getCapacity()` is
    // above the longest. Both leave `pitch` at -1500.
    std::vector<float> tooShort = sine(440.0, 44100, 16);
    tracker.process(tooShort.data(), 16, ProcessBlockParameters());
    EXPECT_EQ(tracker.pitch, -1500.0f);
    std::vector<float> tooLong = sine(440.0, 44100, tracker.getCapacity() * 2);
    tracker.process(tooLong.data(), (unsigned long) tooLong.size(), ProcessBlockParameters());
    EXPECT_EQ(tracker.pitch, -1500.0f);
}

TEST(PitchTracking, PeaksAtTheTopOfTheSpectrumStayWithinTheMask)
{
    // A peak within 50 bins of the top carries the mask update past the end
    // of the spectrum; it must stop there (the sanitizer build checks it).
    const float p = detect(sine(21900.0, 44100, 2048), 44100);
    // 21900 Hz lies just under the 22050 Hz Nyquist. The test asks only for either no pitch or a
    // finite value.
    EXPECT_TRUE(p == -1500.0f || std::isfinite(p));
}

TEST(PitchTracking, HistogramThresholdRejectsUnrelatedPartials)
{
    PitchTracking tracker;
    tracker.init(1, 48000);
    auto peakAt = [](float hz, float amp) {
        PitchTracking::peak p;
        p.freq = hz;
        p.amp = amp;
        p.db = 100.0f + float(Units::gainToDb(amp));
        return p;
    };
    // Harmonics 2 to 5 of 200 Hz with no fundamental: the histogram finds 200.
    std::vector<PitchTracking::peak> harmonic { peakAt(400, 0.3f), peakAt(600, 0.3f), peakAt(800, 0.3f), peakAt(1000, 0.3f) };
    // The four peaks are 200 Hz apart, so the histogram settles on 200 Hz even though no peak sits
    // there.
    EXPECT_NEAR(tracker.sigmund_getpitch(4, harmonic.data(), 2048, 48000, 6, 0.5f), 200.0f, 1.0f);

    // Three equally loud partials that share no fundamental in range: no
    // histogram bin collects 0.4 of their loudness.
    std::vector<PitchTracking::peak> unrelated { peakAt(1000, 0.3f), peakAt(1443, 0.3f), peakAt(2238, 0.3f) };
    // No common fundamental in range gathers 0.4 of their loudness, so the result is 0.
    EXPECT_EQ(tracker.sigmund_getpitch(3, unrelated.data(), 2048, 48000, 6, 0.5f), 0.0f);
    // Two of them: one bin holds half the loudness, above the threshold.
    EXPECT_GT(tracker.sigmund_getpitch(2, unrelated.data(), 2048, 48000, 6, 0.5f), 0.0f);
}

TEST(PitchTracking, EqualPeaksAreChosenInListOrder)
{
    // Thirteen equally salient peaks: only the first twelve take part, so a
    // thirteenth that would change the answer is ignored.
    PitchTracking tracker;
    tracker.init(1, 48000);
    std::vector<PitchTracking::peak> peaks;
    for (int h = 1; h <= 12; ++h)
    {
        PitchTracking::peak p;
        p.freq = 150.0f * float(h);
        p.amp = 0.1f;
        p.db = 80.0f;
        peaks.push_back(p);
    }
    PitchTracking::peak odd;
    odd.freq = 97.0f;
    odd.amp = 0.1f;
    odd.db = 80.0f;
    peaks.push_back(odd);
    // The first twelve peaks are harmonics 1 to 12 of 150 Hz, and the thirteenth, at 97 Hz, fits
    // none of them.
    const float twelve = tracker.sigmund_getpitch(12, peaks.data(), 2048, 48000, 6, 0.5f);
    const float thirteen = tracker.sigmund_getpitch(13, peaks.data(), 2048, 48000, 6, 0.5f);
    EXPECT_NEAR(twelve, 150.0f, 0.5f);
    EXPECT_EQ(thirteen, twelve);
    // `taken` remains 0 on the thirteenth peak, showing it was never counted.
    EXPECT_EQ(peaks[12].taken, 0.0f);
}
} // namespace
