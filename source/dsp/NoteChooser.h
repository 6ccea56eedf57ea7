#pragma once

#include "dsp/CycleTracker.h"
#include "dsp/MidiTargets.h"
#include "dsp/ScaleQuantiser.h"
#include "parameters/Units.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tonra
{
// Chooses the note the singer means, once for every voice of the shifter.
//
// The voice's pitch is sampled from the cycle tracker on a fixed grid of
// input time (every N/16 samples, 2.7 ms at 48 kHz). Its centre is the mean
// pitch over about one vibrato cycle (200 ms, the shifter's look-ahead
// included), counted from the moment the current note was chosen. The note
// is chosen from the centre and then held:
//
//  - While a phrase has been heard for less than 200 ms, its note is simply
//    the one nearest to the centre so far ("settling").
//  - After that the note is held through vibrato and drift. It changes when
//    the centre has clearly crossed the midpoint to another note (by
//    `centreMargin`), or when the pitch itself has stayed beyond that
//    midpoint (by `pitchMargin`) for longer than the singer's vibrato could
//    keep it there. How long a vibrato swing can stay out is worked out from
//    the vibrato's depth, measured on the note held, and the slowest rate a
//    singer's vibrato has (`slowestVibrato`): a swing of a sine of depth A
//    around a centre x away from the boundary spends acos(x / A) / (pi f)
//    seconds beyond it. A step to another note goes further than any swing
//    and is taken after `confirmation` (10 ms) of pitch, so a legato step
//    reaches the new note at once; without vibrato within a few
//    milliseconds of the midpoint, and with the look-ahead even before.
//  - A pause longer than `phraseGap` ends the phrase; the next one settles
//    anew. Shorter breaks (a consonant) keep the note.
//
// Decisions are made on the grid for the input time `lookAhead` samples
// before the newest input, and so see that far ahead: in normal mode the
// shifter's latency, in real-time mode nothing. Everything depends only on
// the grid, never on the host's blocks.
//
// Notes are fractional MIDI notes. The pitch is kept as the tracker heard
// it; the transposition is added when notes are chosen, so the held note is
// the note the transposed voice is corrected to.
//
// Threads: init() allocates, off the audio thread; update(), at() and
// clear() run on the audio thread and never allocate.
class NoteChooser
{
public:
    struct Choice
    {
        bool voiced = false;            // the voice is heard at this time
        float note = Units::noPitch;    // the held note, noPitch when there is none
        float centre = Units::noPitch;  // the voice's centre (input note, not transposed)
        double since = 0.0;             // input time at which the note was chosen
        uint32_t id = 0;                // changes whenever a note is chosen anew
        uint32_t phrase = 0;            // changes at the start of every phrase
        float bend = 0.0f;              // semitones of MIDI pitch bend on the note
    };

    static constexpr double windowSeconds = 0.2;
    static constexpr double phraseGap = 0.1;
    static constexpr double confirmation = 0.010;
    static constexpr double slowestVibrato = 4.5; // hertz
    static constexpr float centreMargin = 0.10f;  // semitones
    static constexpr float pitchMargin = 0.05f;   // semitones
    // The depth a swing is allowed is the measured depth times this, plus
    // the extra (room for a vibrato that is not quite regular), and never
    // less than the least: a shallow crossing always needs a while. On a
    // note just chosen, whose own vibrato has not been measured yet, a swing
    // may reach as far as the widest vibrato a singer has, while the voice
    // has shown a vibrato (a sine fitted to its pitch) within the vibrato
    // memory: a voice that glides and never swings, as speech does, moves
    // on at once.
    static constexpr float depthAllowance = 1.3f;
    static constexpr float depthExtra = 0.08f;
    static constexpr float leastReach = 0.25f;
    static constexpr float freshReach = 1.0f;
    // The depth measured (of a sine fitted to the pitch over the window:
    // the ups and downs of speech or a glide are no vibrato) is remembered,
    // fading over this time, so that a wide vibrato is expected again after
    // a straight stretch.
    static constexpr double depthMemory = 1.0;
    static constexpr double vibratoMemory = 2.0;
    // The vibrato's depth and centre on the note held are measured over a
    // window that ends this long before the newest pitch heard, so that the
    // start of a step to the next note is not taken for vibrato, and starts
    // this long after the note was chosen, when the step has landed.
    static constexpr double steadyLag = 0.05;
    static constexpr int64_t steadyEvery = 4; // grid points
    static constexpr double landing = 0.04;
    // A step out of a vibrato: the held note's vibrato is fitted as a sine
    // (rates from 4 to 8 Hz) over the window before the pitch went beyond a
    // midpoint; when the pitch then leaves that sine by more than this (and
    // this share of the vibrato's depth) for `confirmation`, the voice has
    // moved on, whatever the vibrato's depth.
    static constexpr float stepDeparture = 0.3f;
    static constexpr float stepDepartureShare = 0.25f;
    // With the singer's vibrato rate known (a typical 5.5 Hz until it has
    // been measured), the centre of a new phrase or of a note just landed
    // on is found by fitting that sine to this share of a cycle or more,
    // sooner than the mean of a whole window gives it.
    static constexpr double phraseCycles = 0.5;
    static constexpr double landingCycles = 0.6;

    // `stride`: samples between grid points; `longestLookAhead`: the most
    // the input may be known past the decided time.
    void init(double sampleRate, int64_t stride, int64_t longestLookAhead);
    // How far past the decided time the input is known (a multiple of the
    // stride, at most the longest look-ahead); takes effect at clear().
    void setLookAhead(int64_t samples) { requestedLookAhead = samples; }
    void clear();

    // How MIDI notes count (MidiNotes): ignored; replacing the scale while
    // any is held; replacing it always (none held: no correction).
    enum MidiMode : int
    {
        MidiOff = 0,
        MidiAuto = 1,
        MidiOnly = 2
    };

    // The notes of the key's scale the voice may be corrected to.
    void setQuantiser(const ScaleQuantiser& q);

    // At a decision point: everything the tracker knows before `now` has
    // been heard. `transpose`: semitones added to the voice before its note
    // is chosen. Without `choosing` (nothing asks for a note) only the pitch
    // is kept. With `midi`, its held notes at each point decided stand in
    // for the scale as `midiMode` says, and its bend goes with the choice.
    void update(const CycleTracker& tracker, int64_t now, float transpose, bool choosing = true,
                MidiTargets* midi = nullptr, int midiMode = MidiOff);

    // What was decided for the input at `inputTime` (the nearest grid point
    // decided; past the newest, the newest).
    Choice at(double inputTime) const;

    int64_t getStride() const { return stride; }
    int64_t getLookAhead() const { return lookAheadPoints * stride; }

private:
    enum class Phase
    {
        Silent,
        Settling,
        Holding
    };

    struct Decision
    {
        int64_t point = -1;
        Choice choice;
    };

    float sample(const CycleTracker& tracker, int64_t point) const;
    // The pitch at a grid point: stored, or in the look-ahead.
    float pitchAt(int64_t point) const;
    void store(int64_t point, float note);
    void decide(int64_t point, float transpose);
    void hold(int64_t point, int64_t newest, float transpose);
    // Mean and half range of the voiced pitch over [from, to]; false when
    // none of it is voiced.
    bool statistics(int64_t from, int64_t to, float& mean, float& halfRange) const;
    bool meanOf(int64_t from, int64_t to, float& mean) const;
    // How long the pitch must stay beyond `boundary` before it counts as a
    // new note.
    double allowance(int64_t point, float boundary, float transpose) const;
    void choose(float note, int64_t point);
    struct Sine;
    // The sine that best fits the voiced pitch over [from, to] (at least
    // `least` voiced points), at the rate given or, with 0, at the best of
    // 4 to 8 Hz. Not known when the fit is poor or shallower than 0.1.
    Sine fit(int64_t from, int64_t to, double hz, int64_t least) const;
    // The centre of the pitch over [from, to]: the fitted sine's at the
    // vibrato's rate once `least` points of it are heard and it fits, or the
    // mean when there is no vibrato to speak of or when `whole` points are
    // there. False when neither can be said.
    bool centreOf(int64_t from, int64_t to, int64_t least, int64_t whole, float& estimate) const;
    // Whether the pitch has left the fitted vibrato towards `out` at every
    // point of the last `confirmation`, up to `newest`.
    bool leftVibrato(int64_t newest, int out) const;

    struct Sine
    {
        bool known = false;
        double hz = 0.0;
        int64_t origin = 0;   // the grid point the phase counts from
        double omega = 0.0;   // radians per grid point
        float centre = 0.0f;
        float cosine = 0.0f;
        float sine = 0.0f;
        float depth = 0.0f;
        float at(int64_t point) const
        {
            const double phase = omega * double(point - origin);
            return centre + cosine * float(std::cos(phase)) + sine * float(std::sin(phase));
        }
    };

    double rate = 48000.0;
    int64_t stride = 128;
    int64_t lookAheadPoints = 0;
    int64_t longestLookAheadPoints = 0;
    int64_t requestedLookAhead = 0;
    int64_t windowPoints = 75;
    int64_t gapPoints = 37;

    // Pitch at grid points, final once older than the look-ahead.
    std::vector<float> history;
    int64_t newestStored = -1;
    std::vector<double> sums;      // of the voiced pitch up to each stored point
    std::vector<int64_t> counts;   // of the voiced points up to each stored point
    int64_t sumsFrom = 0;          // the first point the sums count from
    std::vector<float> ahead;      // the look-ahead's points, by point
    std::vector<uint8_t> settled;  // whether a look-ahead point keeps its pitch
    mutable std::vector<float> gathered; // a fit's points
    int64_t aheadFrom = 0;
    int64_t aheadCount = 0;

    std::vector<Decision> decisions;
    int64_t newestDecided = -1;

    ScaleQuantiser quantiser;
    ScaleQuantiser midiQuantiser; // the pitch classes MIDI holds, on the reference's grid
    ScaleQuantiser noNotes;       // nothing to go to
    const ScaleQuantiser* targets = &quantiser; // in force at the point decided
    uint16_t midiClasses = 0;
    float bend = 0.0f;
    Phase phase = Phase::Silent;
    int64_t phraseStart = 0;
    int64_t noteStart = 0;
    int64_t lastVoiced = -1;
    float held = Units::noPitch;
    float centre = Units::noPitch;
    int64_t steadyLagPoints = 19;
    int64_t landingPoints = 15;
    float depthFade = 0.997f;   // per grid point
    float depth = 0.0f;         // the vibrato's depth, remembered
    float steadyCentre = 0.0f;  // the centre of the note held, measured with the depth
    bool steadyKnown = false;   // false until measured on the note held
    bool confirmed = false;     // the note held was checked against a whole window of it
    bool looked = false;        // and against the first fit of its vibrato
    int64_t landedAt = 0;       // where the voice has arrived on the note held
    Sine vibrato;               // fitted when the pitch goes beyond a midpoint
    double vibratoHz = 5.5;     // the singer's vibrato rate, as last fitted
    int64_t vibratoSeen = 0;    // the last point a vibrato was fitted at
    int64_t vibratoMemoryPoints = 750;
    int64_t excursionStart = -1;
    int64_t confirmationPoints = 4;
    uint32_t noteId = 0;
    uint32_t phraseId = 0;
};
} // namespace tonra
