#include "KernelRig.h"
#include "PitchEstimate.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;
using TestRig::KernelRig;

constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Deterministic noise in [-1, 1].
struct Noise
{
    uint32_t state = 0x1234567u;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return double(state) / 4294967296.0 * 2.0 - 1.0;
    }
};

struct Note
{
    double centre; // off a note of C major
    double seconds;
};

// A sung line with what real recordings have and a synthesiser's voice
// does not: cycles that jitter (each a little longer or shorter than the
// one before, on a pitch that wanders), breath noise 25 dB under the voice, notes that swell in over
// 150 ms, a second voice 9 cents sharp and a little late (a double-tracked
// or ensemble take), and a room's reverberation (half a second).
std::vector<float> realVoiceCharacter(const std::vector<Note>& notes)
{
    auto line = [&](double detune) {
        SyntheticVoice v;
        v.setBreath(25.0).setVowel(SyntheticVoice::Vowel::O);
        v.silence(0.2);
        for (const auto& n : notes)
        {
            // Jitter: every cycle a little longer or shorter than the one
            // before (up to 15 cents either way, independently), on a pitch
            // that wanders slowly around the note.
            auto cycles = std::make_shared<std::vector<double>>();
            Noise noise;
            noise.state ^= uint32_t(n.centre * 1000.0);
            const double hz = Units::noteToHz(n.centre);
            double wander = 0.0;
            for (int i = 0; i < int(n.seconds * hz) + 4; ++i)
            {
                wander = 0.95 * wander + 0.02 * noise.next();
                cycles->push_back(wander + 0.15 * noise.next());
            }
            const double centre = n.centre + detune;
            v.curve([=](double t) { return centre + (*cycles)[size_t(t * hz)]; }, n.seconds);
            v.silence(0.15);
        }
        return v.render(rate);
    };
    std::vector<float> lead = line(0.0);
    const std::vector<float> second = line(0.09);

    // Each note swells in over 150 ms.
    double start = 0.2;
    for (const auto& n : notes)
    {
        for (size_t i = size_t(start * rate); i < size_t((start + 0.15) * rate) && i < lead.size(); ++i)
            lead[i] *= float((double(i) / rate - start) / 0.15);
        start += n.seconds + 0.15;
    }
    std::vector<float> mixed(lead.size(), 0.0f);
    const size_t late = size_t(0.012 * rate);
    for (size_t i = 0; i < lead.size(); ++i)
        mixed[i] = lead[i] + (i >= late ? 0.5f * second[i - late] : 0.0f);

    // A room: exponentially decaying noise, 0.5 s to -60 dB, under the
    // direct sound.
    Noise noise;
    const size_t length = size_t(0.5 * rate);
    std::vector<float> room(length);
    for (size_t i = 0; i < length; i += 1)
        room[i] = float(0.02 * noise.next() * std::exp(-6.9 * double(i) / double(length)));
    std::vector<float> wet(mixed.size() + length, 0.0f);
    for (size_t i = 0; i < mixed.size(); ++i)
        if (mixed[i] != 0.0f)
            for (size_t k = 0; k < length; k += 8) // a sparse response is enough of a room
                wet[i + k] += mixed[i] * room[k];
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] += wet[i];
    return mixed;
}

double nearestCMajor(double note)
{
    static const int degrees[] = { 0, 2, 4, 5, 7, 9, 11 };
    double best = 0.0;
    for (int octave = 0; octave < 11; ++octave)
        for (int d : degrees)
            if (std::fabs(12.0 * octave + d - note) < std::fabs(best - note))
                best = 12.0 * octave + d;
    return best;
}

// Median distance (cents) of the pitch from C major over the held notes,
// from 200 ms into each to 50 ms before its end, in frames of three
// periods (short enough to hear each cycle's jitter).
double centsFromScale(const std::vector<float>& audio, long latency, const std::vector<Note>& notes)
{
    std::vector<double> cents;
    double start = 0.2;
    for (const auto& n : notes)
    {
        for (double t = start + 0.2; t < start + n.seconds - 0.05; t += 0.01)
        {
            const size_t at = size_t(t * rate) + size_t(latency);
            const size_t frame = size_t(3.0 * rate / Units::noteToHz(nearestCMajor(n.centre)));
            const double hz = TestPitch::estimateFrequency(audio, at - frame / 2, frame, rate, 100.0, 1000.0);
            if (hz > 0.0)
            {
                const double note = Units::hzToNote(hz);
                cents.push_back(100.0 * std::fabs(note - nearestCMajor(note)));
            }
        }
        start += n.seconds + 0.15;
    }
    if (cents.empty())
        return 1e9;
    std::nth_element(cents.begin(), cents.begin() + long(cents.size() / 2), cents.end());
    return cents[cents.size() / 2];
}

TEST(RealTime, CorrectsAVoiceWithARealRecordingsCharacter)
{
    // Notes 25 to 40 cents off C major, from a man's range to a woman's.
    const std::vector<Note> notes = { { 52.3, 0.9 }, { 55.35, 0.8 }, { 60.4, 0.9 }, { 64.25, 0.8 }, { 67.4, 0.9 } };
    const std::vector<float> in = realVoiceCharacter(notes);
    const double sung = centsFromScale(in, 0, notes);
    EXPECT_GT(sung, 20.0); // the fixture is off the scale to begin with

    for (bool realTime : { false, true })
    {
        KernelRig rig(rate);
        rig.set(TuneState, 1);
        rig.set(TuneCorrection, 100);
        rig.set(Scale, 1);
        rig.set(Key, 0);
        rig.set(CorrectionSpeed, 0);
        rig.set(RealTime, realTime ? 1.0f : 0.0f);
        const auto out = rig.run(in, nullptr, 256);
        const double corrected = centsFromScale(out.left, rig.kernel->getLatency(), notes);
        // Real-time mode replays cycles a period late; on a voice whose
        // cycles jitter it must not let that jitter through.
        EXPECT_LT(corrected, realTime ? 4.0 : 2.0) << (realTime ? "real-time" : "normal") << " mode; the input sat " << sung
                                  << " cents from the scale";
    }
}
} // namespace
