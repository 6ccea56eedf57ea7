#include "KernelRig.h"
#include "PitchEstimate.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tonra;

namespace
{
using namespace TonraParam;
using TestRig::KernelRig;

constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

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

struct Setting
{
    bool realTime;
    float speedMs;
    std::string name() const { return std::string(realTime ? "real-time" : "normal") + ", speed " + std::to_string(int(speedMs)); }
};

const Setting everySetting[] = { { false, 0.0f }, { false, 20.0f }, { true, 0.0f }, { true, 20.0f } };

// A kernel correcting to C major.
std::unique_ptr<KernelRig> correcting(const Setting& s, float humanize = 0.0f, float naturalVibrato = 0.0f)
{
    auto rig = std::make_unique<KernelRig>(rate);
    rig->set(TuneState, 1);
    rig->set(TuneCorrection, 100);
    rig->set(Scale, 1);
    rig->set(Key, 0);
    rig->set(CorrectionSpeed, s.speedMs);
    rig->set(RealTime, s.realTime ? 1.0f : 0.0f);
    rig->set(Humanize, humanize);
    rig->set(NaturalVibrato, naturalVibrato);
    return rig;
}

// The output's pitch (a MIDI note, 0 where none is found) at input time t,
// from a 20 ms frame centred there.
double outputNote(const std::vector<float>& out, double t, long latency)
{
    const size_t frame = 960;
    const long centre = long(t * rate) + latency;
    if (centre < long(frame / 2))
        return 0.0;
    const double hz = TestPitch::estimateFrequency(out, size_t(centre) - frame / 2, frame, rate, 150.0, 1500.0);
    return hz > 0.0 ? Units::hzToNote(hz) : 0.0;
}

// Share of the frames (every 5 ms over [from, to) of input time) whose
// output lies nearest to a note of C major other than `meant`.
double flipped(const std::vector<float>& out, long latency, double from, double to, double meant)
{
    int frames = 0;
    int wrong = 0;
    for (double t = from; t < to; t += 0.005)
    {
        const double note = outputNote(out, t, latency);
        if (note <= 0.0)
            continue;
        ++frames;
        if (nearestCMajor(note) != meant)
            ++wrong;
    }
    return frames > 0 ? double(wrong) / double(frames) : 1.0;
}

// A held note with a vibrato from a given start phase, from silence.
SyntheticVoice heldNote(double centre, double depth, double hz, double seconds, double phase = 0.0)
{
    SyntheticVoice v;
    v.setBreath(60.0);
    v.silence(0.2);
    v.curve([=](double t) { return centre + depth * std::sin(2.0 * pi * hz * t + phase); }, seconds);
    v.silence(0.2);
    return v;
}

TEST(NoteChoice, AWideVibratoStaysOnItsNote)
{
    // Vibratos of +-60 to +-90 cents on E4 and B4, whose semitone
    // neighbours F4 and C5 every upward swing crosses the midpoint to.
    struct Voice
    {
        double note, depth, hz, phase;
    } voices[] = { { 64, 0.8, 5.5, 0.0 }, { 71, 0.9, 5.0, 2.0 }, { 64, 0.6, 6.0, 4.0 } };
    for (const auto& setting : everySetting)
        for (const auto& v : voices)
        {
            const SyntheticVoice voice = heldNote(v.note, v.depth, v.hz, 1.6, v.phase);
            auto rig = correcting(setting);
            const auto out = rig->run(voice.render(rate));
            // From 0.25 s into the note, once it has been heard.
            EXPECT_LE(flipped(out.left, rig->kernel->getLatency(), 0.45, 1.75, v.note), 0.01)
                << setting.name() << ", note " << v.note << " +-" << v.depth;
        }
}

TEST(NoteChoice, NotesHeldOffCentreStayOnTheNearestNote)
{
    // 40 to 48 cents off a note of C major towards its semitone neighbour,
    // with a small vibrato that crosses the midpoint on every cycle.
    struct Voice
    {
        double centre, depth, meant;
    } voices[] = { { 64.45, 0.15, 64 }, { 64.56, 0.12, 65 }, { 71.42, 0.2, 71 }, { 71.53, 0.15, 72 } };
    for (const auto& setting : everySetting)
        for (const auto& v : voices)
        {
            const SyntheticVoice voice = heldNote(v.centre, v.depth, 5.5, 1.4, 1.0);
            auto rig = correcting(setting);
            const auto out = rig->run(voice.render(rate));
            EXPECT_LE(flipped(out.left, rig->kernel->getLatency(), 0.5, 1.55, v.meant), 0.01)
                << setting.name() << ", note " << v.centre;
        }
}

TEST(NoteChoice, ALegatoStepReachesTheNextNoteAtOnce)
{
    // Scale steps (whole and half tones, up and down) joined by 60 ms
    // glides: from the voice crossing the midpoint, the output is on the new
    // note within 40 ms.
    const double notes[] = { 60, 62, 64, 65, 67, 65, 64, 62 };
    const double hold = 0.4;
    const double glide = 0.06;
    SyntheticVoice voice;
    voice.setBreath(60.0);
    voice.silence(0.2);
    std::vector<double> crossings;
    double t = 0.2;
    for (size_t i = 0; i < std::size(notes); ++i)
    {
        voice.vibrato(notes[i], 0.05, 5.5, hold);
        t += hold;
        if (i + 1 < std::size(notes))
        {
            voice.glide(notes[i], notes[i + 1], glide);
            crossings.push_back(t + 0.5 * glide);
            t += glide;
        }
    }
    voice.silence(0.2);
    const auto in = voice.render(rate);

    for (bool realTime : { false, true })
    {
        auto rig = correcting({ realTime, 0.0f });
        const auto out = rig->run(in);
        const long latency = rig->kernel->getLatency();
        for (size_t i = 0; i < crossings.size(); ++i)
        {
            double reached = 1.0;
            for (double u = crossings[i] - 0.03; u < crossings[i] + 0.2; u += 0.001)
            {
                const double note = outputNote(out.left, u, latency);
                if (note > 0.0 && std::fabs(note - notes[i + 1]) < 0.15)
                {
                    reached = u - crossings[i];
                    break;
                }
            }
            EXPECT_LE(reached, 0.04) << (realTime ? "real-time" : "normal") << ", step to " << notes[i + 1];
        }
    }
}

// RMS distance of the output from `note` over [from, to) of input time, over
// the input's.
double wavering(const std::vector<float>& out, const std::vector<float>& in, long latency, double from, double to, double note)
{
    double o = 0.0;
    double i = 0.0;
    for (double t = from; t < to; t += 0.005)
    {
        const double a = outputNote(out, t, latency);
        const double b = outputNote(in, t, 0);
        if (a <= 0.0 || b <= 0.0)
            continue;
        o += (a - note) * (a - note);
        i += (b - note) * (b - note);
    }
    return i > 0.0 ? std::sqrt(o / i) : 0.0;
}

TEST(NoteChoice, HumanizeAndNaturalVibratoAtTheirEnds)
{
    // E4 held 1.6 s with a 5.5 Hz vibrato of +-40 cents, measured over its
    // last second.
    const SyntheticVoice voice = heldNote(64.0, 0.4, 5.5, 1.6);
    const auto in = voice.render(rate);
    struct Case
    {
        float speedMs, humanize, natural;
        double lo, hi;
    } cases[] = {
        { 0, 0, 0, 0.0, 0.1 },       // hard: the vibrato is gone
        { 0, 100, 0, 0.6, 1.1 },     // Humanize keeps most of it on a sustained note
        { 0, 0, 100, 0.85, 1.15 },   // NaturalVibrato +100 %: all of it, even at speed 0
        { 0, 0, 50, 0.35, 0.65 },
        { 200, 0, 0, 0.7, 1.1 },     // a slow speed lets it through...
        { 200, 0, -100, 0.0, 0.15 }, // ...unless NaturalVibrato takes it out
    };
    for (const auto& c : cases)
    {
        auto rig = correcting({ false, c.speedMs }, c.humanize, c.natural);
        const auto out = rig->run(in);
        const double kept = wavering(out.left, in, rig->kernel->getLatency(), 0.8, 1.75, 64.0);
        EXPECT_GE(kept, c.lo) << "speed " << c.speedMs << ", Humanize " << c.humanize << ", NaturalVibrato " << c.natural;
        EXPECT_LE(kept, c.hi) << "speed " << c.speedMs << ", Humanize " << c.humanize << ", NaturalVibrato " << c.natural;
    }
}
} // namespace
