/*
 * Builds synthetic sung voices whose intended note is known at every moment, runs them through the
 * processor at each sample rate with a range of correction settings, and prints markdown tables of
 * how the output fares. Phrase specs describe notes with holds, glides and vibrato. build turns
 * them into a SyntheticVoice pitch curve plus lists of held stretches and note steps, all in input
 * time. process renders the audio and tracks the output's pitch, and Output::noteAt maps input
 * time onto that track by adding the latency. The measures walk the held stretches through
 * forHeldFrames and compare the output's note, and sometimes the input's, with the note meant.
 */
#include "NoteChoice.h"

#include "Measures.h"
#include "Plot.h"
#include "Rendering.h"

#include "dsp/SyntheticVoice.h"
#include "parameters/TonraParameterList.h"
#include "parameters/Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace tonra
{
namespace Quality
{
namespace
{
using namespace TonraParam;
constexpr double pi = 3.14159265358979323846;

// One note of a phrase: held at its centre for `hold` seconds, then, unless it is the last, a
// linear glide of `glide` seconds to the next note's centre, during which the vibrato depth also
// moves towards the next note's.
struct NoteSpec
{
    double centre = 60.0; // the pitch without its vibrato
    double hold = 1.0;    // seconds
    double depth = 0.0;   // vibrato, semitones peak
    double glide = 0.0;   // seconds of glide to the next note (0 after the last)
};

// A run of notes sung without a break, sharing one vibrato rate and starting phase; the drift is a
// second, slower sine added to the pitch, driftDepth semitones peak at driftRate hertz.
struct PhraseSpec
{
    std::vector<NoteSpec> notes;
    double rate = 5.5;  // vibrato rate, hertz
    double phase = 0.0; // vibrato phase at the phrase's start, radians
    double driftDepth = 0.0;
    double driftRate = 0.0;
};

// One hold as it is measured, in seconds of input time from the voice's start, with the C major
// note it is meant as. phraseEdge marks a phrase's first or last note, and forHeldFrames trims 20
// ms from both ends of such a hold.
struct Held
{
    double start = 0.0;
    double end = 0.0;
    double note = 0.0;    // the note meant
    double vibrato = 0.0; // its vibrato's rate
    bool phraseEdge = false;
};

// A change of note within a phrase. Because the glide is linear, the centre crosses the midpoint
// between the two notes exactly halfway through it, which is where build puts `cross`.
struct Step
{
    double cross = 0.0; // the centre crosses the midpoint
    double to = 0.0;    // the new note
};

// A synthetic voice bundled with the answers it is measured against, and the frequency range
// handed to the pitch tracker for its output.
struct Sung
{
    std::string name;
    SyntheticVoice voice;
    std::vector<Held> holds;
    std::vector<Step> steps;
    double lowestHz = 60.0;
    double highestHz = 1100.0;
};

// One phrase's pitch at time t from its start: the centre holds and glides,
// the vibrato's depth moves from one note's to the next through a glide.
double phraseNote(const PhraseSpec& p, double t, bool withVibrato)
{
    // Start time of the note being examined, advanced by each hold and glide in turn.
    double at = 0.0;
    // Past the end of the phrase, the last note's centre and depth carry on.
    double centre = p.notes.back().centre;
    double depth = p.notes.back().depth;
    for (size_t i = 0; i < p.notes.size(); ++i)
    {
        const NoteSpec& n = p.notes[i];
        // Inside this note's hold, the centre is the note's own, unglided.
        if (t < at + n.hold)
        {
            centre = n.centre;
            depth = n.depth;
            break;
        }
        at += n.hold;
        // In the glide after this note, both centre and depth are interpolated linearly. For
        // example, from 64 to 65 over 0.12 s, a point 0.03 s in gives x = 0.25 and a centre of
        // 64.25. A glide of 0 is never entered, so x never divides by zero.
        if (i + 1 < p.notes.size() && t < at + n.glide)
        {
            const double x = (t - at) / n.glide;
            centre = n.centre + (p.notes[i + 1].centre - n.centre) * x;
            depth = n.depth + (p.notes[i + 1].depth - n.depth) * x;
            break;
        }
        at += n.glide;
    }
    if (!withVibrato)
        return centre;
    // The vibrato's phase runs from the phrase's start, so each phrase begins its vibrato at its
    // own `phase`; the drift starts at zero phase in every phrase.
    return centre + depth * std::sin(2.0 * pi * p.rate * t + p.phase) +
           p.driftDepth * std::sin(2.0 * pi * p.driftRate * t);
}

// shift moves every note, for example by -12 for the male voices; low picks the lower frequency
// range for the tracker.
Sung build(const std::string& name, const std::vector<PhraseSpec>& phrases, double shift, bool low)
{
    Sung s;
    s.name = name;
    s.lowestHz = low ? 70.0 : 150.0;
    s.highestHz = low ? 600.0 : 1100.0;
    s.voice.setBreath(60.0).setVowel(SyntheticVoice::Vowel::A);
    // t follows the voice's timeline in seconds. It must advance by exactly the length of each
    // silence and curve added to the voice, or the holds and steps would no longer line up with
    // the audio.
    double t = 0.3;
    s.voice.silence(0.3);
    // The phrase is taken by copy so the shift can be applied without touching the caller's const
    // phrases.
    for (PhraseSpec p : phrases)
    {
        for (auto& n : p.notes)
            n.centre += shift;
        // The phrase's length is every hold plus every glide except the last note's. For
        // wideVibrato's first phrase: holds 1.0 + 0.9 + 0.8 + 1.1 and glides 0.12 + 0.10 + 0.12
        // give 4.14 s.
        double length = 0.0;
        for (size_t i = 0; i < p.notes.size(); ++i)
            length += p.notes[i].hold + (i + 1 < p.notes.size() ? p.notes[i].glide : 0.0);
        // The lambda holds its own copy of the shifted phrase, so the curve stays valid after this
        // loop iteration; phraseNote reads its argument as seconds from the phrase's start.
        s.voice.curve([p](double local) { return phraseNote(p, local, true); }, length);
        double at = t;
        for (size_t i = 0; i < p.notes.size(); ++i)
        {
            const NoteSpec& n = p.notes[i];
            Held h;
            h.start = at;
            h.end = at + n.hold;
            h.note = nearestCMajor(n.centre);
            h.vibrato = p.rate;
            h.phraseEdge = i == 0 || i + 1 == p.notes.size();
            s.holds.push_back(h);
            at += n.hold;
            if (i + 1 < p.notes.size())
            {
                // Each step is placed halfway through the glide that follows a hold and names the
                // next note's C major note.
                s.steps.push_back({ at + 0.5 * n.glide, nearestCMajor(p.notes[i + 1].centre) });
                at += n.glide;
            }
        }
        // Advances by the phrase's length and then by the same 0.25 s as the silence, so t stays
        // in step with the voice.
        t += length;
        s.voice.silence(0.25);
        t += 0.25;
    }
    return s;
}

// Notes of C major, a wide vibrato: semitone neighbours (E-F, B-C) where a
// swing crosses the midpoint on every cycle.
std::vector<PhraseSpec> wideVibrato()
{
    // Each inner brace is {centre, hold, depth, glide}, followed by the phrase's rate and phase.
    // For example, the first phrase swings E by 0.8 semitone at 5.5 Hz, reaching 64.8, past the
    // E-F midpoint at 64.5.
    return {
        { { { 64, 1.0, 0.8, 0.12 }, { 65, 0.9, 0.7, 0.10 }, { 67, 0.8, 0.9, 0.12 }, { 64, 1.1, 0.6, 0.0 } }, 5.5, 0.3 },
        { { { 71, 1.0, 0.9, 0.10 }, { 72, 1.0, 0.75, 0.14 }, { 69, 0.8, 0.6, 0.10 }, { 71, 1.2, 0.85, 0.0 } }, 5.0, 2.1 },
        { { { 60, 0.9, 0.7, 0.12 }, { 59, 0.9, 0.8, 0.12 }, { 62, 1.0, 0.65, 0.10 }, { 64, 1.0, 0.9, 0.0 } }, 6.0, 4.0 },
    };
}

// Notes 40 to 48 cents off a note of C major towards its semitone
// neighbour, with a small vibrato.
std::vector<PhraseSpec> offCentre()
{
    // 65 - 0.44 is written this way to show a note 44 cents below F; as in every phrase, the last
    // note's glide is 0.
    return {
        { { { 64.45, 1.0, 0.15, 0.12 }, { 67.2, 0.8, 0.15, 0.12 }, { 65 - 0.44, 0.9, 0.12, 0.12 }, { 62.1, 0.8, 0.1, 0.12 },
            { 64.40, 1.1, 0.18, 0.0 } },
          5.5, 1.0 },
        { { { 71.42, 1.0, 0.2, 0.12 }, { 69.1, 0.8, 0.12, 0.10 }, { 72 - 0.47, 1.0, 0.15, 0.14 }, { 67.0, 0.8, 0.15, 0.12 },
            { 71.48, 1.2, 0.1, 0.0 } },
          5.8, 3.0 },
    };
}

// Scale steps up and down, 60 ms glides.
std::vector<PhraseSpec> legatoSteps(double depth)
{
    // One phrase of 15 notes of 0.45 s each, joined by 14 glides of 60 ms: 6.75 + 0.84 = 7.59 s.
    PhraseSpec p;
    p.rate = 5.5;
    for (double n : { 60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60 })
        p.notes.push_back({ n, 0.45, depth, 0.06 });
    p.notes.back().glide = 0.0;
    return { p };
}

// Long notes, and a run of short ones, with vibrato and a slow drift.
std::vector<PhraseSpec> longNotes()
{
    // Four holds of 1.8 s. wavering skips the first 0.5 s of each hold for this voice, which still
    // leaves 1.3 s of each to measure.
    PhraseSpec p;
    p.rate = 5.5;
    p.driftDepth = 0.15;
    p.driftRate = 0.6;
    for (double n : { 64, 67, 65, 62 })
        p.notes.push_back({ n, 1.8, 0.3, 0.15 });
    p.notes.back().glide = 0.0;
    return { p };
}

std::vector<PhraseSpec> shortNotes()
{
    // Holds of 0.22 s; wavering skips only their first 30 ms, so most of each short note is
    // measured.
    PhraseSpec p;
    p.rate = 5.5;
    p.driftDepth = 0.15;
    p.driftRate = 0.6;
    for (double n : { 60, 62, 64, 65, 67, 65, 64, 62, 60, 64, 67, 72, 67, 64, 60 })
        p.notes.push_back({ n, 0.22, 0.3, 0.05 });
    p.notes.back().glide = 0.0;
    return { p };
}

std::vector<PhraseSpec> vibratoNotes()
{
    // A depth of 0.4 semitone matches the 40 cents named in the NaturalVibrato table's title.
    // Holds of 1.2 s leave room for vibratoRatio's 0.3 s skip and its cycle-long window.
    PhraseSpec p;
    p.rate = 5.5;
    for (double n : { 64, 67, 65, 69 })
        p.notes.push_back({ n, 1.2, 0.4, 0.12 });
    p.notes.back().glide = 0.0;
    return { p };
}

// The settings for full-strength correction to C major that every note-choice case uses; Humanize
// and NaturalVibrato default to 0.
Settings correcting(float speedMs, bool realTime, float humanize = 0.0f, float naturalVibrato = 0.0f)
{
    return { { TuneState, 1 },      { TuneCorrection, 100 },  { Scale, 1 },
             { Key, 0 },            { CorrectionSpeed, speedMs }, { RealTime, realTime ? 1.0f : 0.0f },
             { Humanize, humanize }, { NaturalVibrato, naturalVibrato } };
}

// The output's pitch track together with the latency and rate needed to map input time onto it.
struct Output
{
    PitchTrack track;
    long latency = 0;
    double rate = 48000.0;

    // The measured note at input time t (seconds), or 0 without a pitch.
    double noteAt(double t) const
    {
        // The output sample for input time t is later by the reported latency. For example, t = 1
        // s at 48 kHz with a latency of 480 gives sample 48480, which is frame 505 for a hop of
        // 96.
        const double sample = t * rate + double(latency);
        // Rounds to the nearest frame, with no interpolation, unlike PitchTrack::at.
        const long i = long(std::lround(sample / double(track.hop)));
        if (i < 0 || size_t(i) >= track.hz.size() || track.hz[size_t(i)] <= 0.0)
            return 0.0;
        return Units::hzToNote(track.hz[size_t(i)]);
    }
};

// Renders the input with the given settings and block size, then tracks the output's pitch within
// the voice's own frequency range.
Output process(const Sung& s, const std::vector<float>& input, double rate, const Settings& settings,
               unsigned long block)
{
    const Rendered r = render(input, rate, settings, block);
    Output o;
    o.latency = r.latency;
    o.rate = rate;
    o.track = trackPitch(r.output, rate, s.lowestHz, s.highestHz);
    return o;
}

// Frames of the holds, every 2 ms of input time, 20 ms in from a phrase's ends.
template <typename F>
void forHeldFrames(const Sung& s, double skipStart, F&& f)
{
    for (const Held& h : s.holds)
    {
        // skipStart applies to every hold, but the 20 ms margin only to phrase edges, and the
        // larger of the two is used at the start. For example, skipStart 0.03 on an edge hold
        // starts 30 ms in.
        const double from = h.start + std::max(skipStart, h.phraseEdge ? 0.02 : 0.0);
        const double to = h.end - (h.phraseEdge ? 0.02 : 0.0);
        // t steps by 2 ms of input time inside each hold, so glides and silences between holds are
        // never visited.
        for (double t = from; t < to; t += 0.002)
            f(h, t);
    }
}

// Percentage of held frames with an output pitch whose nearest C major note differs from the note
// meant. Frames without a pitch are left out of both counts, and the result is 0 when no frame has
// a pitch.
double flipShare(const Sung& s, const Output& o)
{
    size_t frames = 0;
    size_t flipped = 0;
    forHeldFrames(s, 0.0, [&](const Held& h, double t) {
        const double note = o.noteAt(t);
        if (note <= 0.0)
            return;
        ++frames;
        if (nearestCMajor(note) != h.note)
            ++flipped;
    });
    return frames > 0 ? 100.0 * double(flipped) / double(frames) : 0.0;
}

// The same count on the synthetic voice's own pitch, used as a baseline. Every frame counts here,
// since the voice's pitch is read directly rather than tracked.
double inputFlipShare(const Sung& s)
{
    size_t frames = 0;
    size_t flipped = 0;
    forHeldFrames(s, 0.0, [&](const Held& h, double t) {
        ++frames;
        if (nearestCMajor(s.voice.noteAt(t)) != h.note)
            ++flipped;
    });
    return frames > 0 ? 100.0 * double(flipped) / double(frames) : 0.0;
}

// Milliseconds from each step's midpoint crossing to the output within 15
// cents of the new note: median and largest.
std::pair<double, double> stepTimes(const Sung& s, const Output& o)
{
    std::vector<double> times;
    for (const Step& st : s.steps)
    {
        // 0.3 s is recorded when the output never comes within range in the search window, so a
        // miss shows as 300 ms.
        double reached = 0.3;
        // The search starts 80 ms before the crossing, so an output that arrives early gives a
        // negative time; one reaching the note 20 ms early prints -20.
        for (double t = st.cross - 0.08; t < st.cross + 0.3; t += 0.001)
        {
            const double note = o.noteAt(t);
            // 0.15 semitone is the 15 cents.
            if (note > 0.0 && std::fabs(note - st.to) < 0.15)
            {
                reached = t - st.cross;
                break;
            }
        }
        times.push_back(1000.0 * reached);
    }
    std::sort(times.begin(), times.end());
    if (times.empty())
        return { 0.0, 0.0 };
    // For an even count this takes the upper median: with 14 steps, times[7].
    return { times[times.size() / 2], times.back() };
}

// RMS distance of the output from the note meant, over the input's.
double wavering(const Sung& s, const Output& o, double skipStart)
{
    // Both sums run over the same frames, those where the output has a pitch. A ratio of 1 means
    // the output wavers as much as the input; 0 means it sits exactly on the note.
    double out = 0.0;
    double in = 0.0;
    size_t n = 0;
    forHeldFrames(s, skipStart, [&](const Held& h, double t) {
        const double note = o.noteAt(t);
        if (note <= 0.0)
            return;
        out += (note - h.note) * (note - h.note);
        const double x = s.voice.noteAt(t);
        in += (x - h.note) * (x - h.note);
        ++n;
    });
    // The result is 0 when the input never left its note over those frames.
    return in > 0.0 ? std::sqrt(out / in) : 0.0;
}

// Vibrato depth: RMS of the pitch less its mean over one vibrato cycle, the
// output's over the input's.
double vibratoRatio(const Sung& s, const Output& o)
{
    double out = 0.0;
    double in = 0.0;
    forHeldFrames(s, 0.3, [&](const Held& h, double t) {
        const double period = 1.0 / h.vibrato;
        // Only frames with a whole vibrato cycle centred on them inside the hold are counted. At
        // 5.5 Hz the half period is about 91 ms, so the last 91 ms of each hold are skipped.
        if (t + 0.5 * period > h.end)
            return;
        double sumOut = 0.0;
        double sumIn = 0.0;
        int n = 0;
        // The cycle is centred on t. If any instant in it lacks an output pitch, the whole frame
        // is dropped, for the input as well as the output.
        for (double u = t - 0.5 * period; u < t + 0.5 * period; u += 0.002)
        {
            const double note = o.noteAt(u);
            if (note <= 0.0)
                return;
            sumOut += note;
            sumIn += s.voice.noteAt(u);
            ++n;
        }
        // The deviation at t from the cycle's mean removes the centre and leaves the vibrato's
        // swing; input and output means are taken over the same instants.
        const double dOut = o.noteAt(t) - sumOut / n;
        const double dIn = s.voice.noteAt(t) - sumIn / n;
        out += dOut * dOut;
        in += dIn * dIn;
    });
    return in > 0.0 ? std::sqrt(out / in) : 0.0;
}

// Plots the output's track against the notes meant. Frames that fall outside every hold stay at 0
// and get no expected line.
void plot(const std::string& out, const std::string& name, const Sung& s, const Output& o)
{
    if (out.empty())
        return;
    std::vector<double> expected(o.track.hz.size(), 0.0);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Frame i's output sample less the latency gives input time, the inverse of the mapping in
        // Output::noteAt.
        const double t = (double(i) * double(o.track.hop) - double(o.latency)) / o.rate;
        for (const Held& h : s.holds)
            if (t >= h.start && t < h.end)
                expected[i] = h.note;
    }
    // Spaces, commas, plus signs and slashes become dashes so the case name can serve as a file
    // name.
    std::string file = name;
    for (auto& c : file)
        if (c == ' ' || c == ',' || c == '+' || c == '/')
            c = '-';
    plotPitch(out + "/notes-" + file + ".png", name, o.track, expected, true);
}

void header(const char* first, const std::vector<double>& rates)
{
    std::printf("| %s |", first);
    for (double r : rates)
        std::printf(" %.1f kHz |", r / 1000.0);
    std::printf("\n|---|");
    for (size_t i = 0; i < rates.size(); ++i)
        std::printf("---|");
    std::printf("\n");
}
} // namespace

// Each table first renders every voice once per rate through prepare, then processes those inputs
// under each setting. inputs[ri] was rendered at rates[ri], so the two indices must stay in step.
void runNoteChoice(const std::vector<double>& rates, unsigned long block, const std::string& out)
{
    struct Voice
    {
        Sung sung;
        std::vector<std::vector<float>> inputs; // per rate
    };
    auto prepare = [&](Sung s) {
        Voice v { std::move(s), {} };
        for (double r : rates)
            v.inputs.push_back(v.sung.voice.render(r));
        return v;
    };

    std::printf("\nNote choice: share of voiced frames whose output lies nearest to a note other than the one meant (%%).\n\n");
    header("voice, setting", rates);
    const std::vector<Voice> flips = {
        prepare(build("wide vibrato, female", wideVibrato(), 0.0, false)),
        prepare(build("wide vibrato, male", wideVibrato(), -12.0, true)),
        prepare(build("off-centre notes, female", offCentre(), 0.0, false)),
        prepare(build("off-centre notes, male", offCentre(), -12.0, true)),
    };
    for (const auto& v : flips)
    {
        // The input's own share fills only the first column, with the remaining rate columns left
        // blank, because it is computed from the voice's pitch curve rather than from audio at any
        // rate.
        std::printf("| %s, the input itself | %.1f", v.sung.name.c_str(), inputFlipShare(v.sung));
        for (size_t i = 1; i < rates.size(); ++i)
            std::printf(" | ");
        std::printf(" |\n");
        for (bool realTime : { false, true })
            for (float speed : { 0.0f, 20.0f })
            {
                std::printf("| %s, %sspeed %.0f |", v.sung.name.c_str(), realTime ? "real-time, " : "", speed);
                for (size_t ri = 0; ri < rates.size(); ++ri)
                {
                    const Output o = process(v.sung, v.inputs[ri], rates[ri], correcting(speed, realTime), block);
                    std::printf(" %.1f |", flipShare(v.sung, o));
                    std::fflush(stdout);
                    // Plots only when a rate is exactly 48 kHz, so nothing is plotted if `rates`
                    // lacks it.
                    if (rates[ri] == 48000.0)
                        plot(out, v.sung.name + (realTime ? ", real-time" : "") + ", speed " + std::to_string(int(speed)),
                             v.sung, o);
                }
                std::printf("\n");
            }
    }

    std::printf("\nLegato steps at CorrectionSpeed 0: ms from the centre crossing the midpoint to the output within 15 cents of the new note (median / largest).\n\n");
    header("voice, setting", rates);
    const std::vector<Voice> steps = {
        prepare(build("steps, female", legatoSteps(0.1), 0.0, false)),
        prepare(build("steps, male", legatoSteps(0.1), -12.0, true)),
        prepare(build("steps with a wide vibrato, female", legatoSteps(0.6), 0.0, false)),
    };
    for (const auto& v : steps)
        for (bool realTime : { false, true })
        {
            std::printf("| %s%s |", v.sung.name.c_str(), realTime ? ", real-time" : "");
            for (size_t ri = 0; ri < rates.size(); ++ri)
            {
                const Output o = process(v.sung, v.inputs[ri], rates[ri], correcting(0.0f, realTime), block);
                const auto [median, largest] = stepTimes(v.sung, o);
                if (rates[ri] == 48000.0)
                    plot(out, v.sung.name + (realTime ? ", real-time" : ""), v.sung, o);
                std::printf(" %.0f / %.0f |", median, largest);
                std::fflush(stdout);
            }
            std::printf("\n");
        }

    std::printf("\nHumanize: the output's distance from the note (RMS) over the input's, on long notes after their first 0.5 s and on a run of short notes.\n\n");
    header("notes, setting", rates);
    const Voice longVoice = prepare(build("long notes", longNotes(), 0.0, false));
    const Voice shortVoice = prepare(build("short notes", shortNotes(), 0.0, false));
    for (float speed : { 0.0f, 20.0f })
        for (float humanize : { 0.0f, 50.0f, 100.0f })
            for (const Voice* v : { &longVoice, &shortVoice })
            {
                std::printf("| %s, speed %.0f, Humanize %.0f %% |", v->sung.name.c_str(), speed, humanize);
                // Long notes are measured from 0.5 s into each hold and short notes from 30 ms, as
                // the table's title states.
                const bool isLong = v == &longVoice;
                for (size_t ri = 0; ri < rates.size(); ++ri)
                {
                    const Output o = process(v->sung, v->inputs[ri], rates[ri], correcting(speed, false, humanize), block);
                    std::printf(" %.2f |", wavering(v->sung, o, isLong ? 0.5 : 0.03));
                    std::fflush(stdout);
                }
                std::printf("\n");
            }

    std::printf("\nNaturalVibrato: the output's vibrato depth over the input's (notes with a 5.5 Hz vibrato of +-40 cents).\n\n");
    header("setting", rates);
    const Voice vib = prepare(build("vibrato", vibratoNotes(), 0.0, false));
    for (float speed : { 0.0f, 20.0f })
        for (float nv : { -100.0f, 0.0f, 50.0f, 100.0f })
        {
            std::printf("| speed %.0f, NaturalVibrato %.0f %% |", speed, nv);
            for (size_t ri = 0; ri < rates.size(); ++ri)
            {
                const Output o = process(vib.sung, vib.inputs[ri], rates[ri], correcting(speed, false, 0.0f, nv), block);
                std::printf(" %.2f |", vibratoRatio(vib.sung, o));
                std::fflush(stdout);
            }
            std::printf("\n");
        }
}
} // namespace Quality
} // namespace tonra
