#pragma once

#include "dsp/InputHistory.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonra
{
// Follows a voice cycle by cycle and lays one input pitch mark per cycle, each
// at the same point of its cycle as the one before.
//
// How: the detector's frame-wide estimate (PitchTracking) says roughly which
// period to expect; the tracker then finds each next cycle by normalised
// cross-correlation of the cycle that ends at the newest mark with the cycle
// one lag later, over lags within a few percent of the current period, and
// refines the best lag to a fraction of a sample with the cosine through the
// correlation around its peak. Each mark is therefore the point that best repeats the
// previous mark one period later: grains cut at the marks overlap in phase
// at any ratio, and the spacing of the marks is the voice's period measured
// on every single cycle, which follows vibrato, glides and speech.
//
// A voiced run starts when the detector reports a pitch and the last two
// cycles repeat clearly (correlation of at least enterClarity); it ends when
// a cycle no longer repeats (below keepClarity), the level falls under the
// silence gate or the period leaves the voiced range. The two thresholds are
// the hysteresis that keeps breath and consonants from flickering the
// voicing. When the detector disagrees with the tracked period, the better
// repeating of the two wins, and of a period and its double the shorter is
// taken, so the tracker never stays an octave low.
//
// Marks have absolute positions in input samples (fractional); the runs are
// stored oldest first, and those older than the shifter still reads are
// forgotten.
//
// Threads: init() allocates, off the audio thread; everything else runs on
// the audio thread and never allocates.
class CycleTracker
{
public:
    struct Mark
    {
        double position = 0.0;
        float period = 0.0f;  // samples since the previous mark of the run (the first: the period found)
        float clarity = 0.0f; // normalised correlation of the cycle before the mark with the one before that
        bool runStart = false;
    };

    struct Location
    {
        bool voiced = false;
        double period = 0.0;   // the local period in samples
        double nearest = 0.0;  // the mark nearest to the position
        // The marks around the position and how far along the cycle between
        // them it lies (0 to 1). Without a mark after it, `next` equals
        // `previous` and the fraction is 0. Ahead of a running run's newest
        // mark the marks are carried on by the period and its trend.
        double previous = 0.0;
        double next = 0.0;
        double fraction = 0.0;
    };

    // Per-cycle lag search: the period may change by this fraction from one
    // cycle to the next (8 %: more than a fast glide, an octave in 100 ms at
    // 100 Hz, needs per cycle), and by the wider fraction when the narrow
    // search finds its best at its edge (a sudden step of up to 4 semitones).
    static constexpr double narrowSpread = 0.08;
    static constexpr double wideSpread = 0.25;
    // Normalised correlation between consecutive cycles: a run starts at 0.8
    // and continues while it stays at 0.5. Sung and spoken vowels repeat at
    // 0.9 and above; breath and unvoiced consonants stay below 0.4.
    static constexpr float enterClarity = 0.8f;
    static constexpr float keepClarity = 0.5f;
    // Cycles quieter than this RMS (-70 dBFS) are not tracked.
    static constexpr float silenceGate = 3.1623e-4f;
    // Detector and tracker disagree when they are more than this many
    // semitones apart.
    static constexpr double disagreement = 0.75;

    // Voiced periods lie between the periods of these notes (MIDI): 65.4 Hz
    // (below it a voice is copied unshifted) and 1047 Hz.
    static constexpr double lowestVoicedNote = 36.0;
    static constexpr double highestVoicedNote = 96.0;

    void init(double sampleRate, uint64_t historyCapacity);
    // Compare whole cycles centred on the marks (with look-ahead: a glide is
    // followed without lag), or the cycles that end at them (without: a
    // mark is confirmed as soon as its cycle has been heard).
    void setCentred(bool on) { centred = on; }
    void clear();

    // Lays every mark that the input before `end` can confirm.
    void extend(const InputHistory& input, int64_t end);
    // The detector's verdict on the frame that ends at `end`: a MIDI note or
    // a value outside the voiced range for none. Starts a run, or corrects
    // the running one. Marks before `backfillFrom` are of no use to the
    // caller any more: a new run is traced back to its onset no further.
    void detected(const InputHistory& input, int64_t end, float note, double backfillFrom);
    // Drops marks before `position` (keeping one, so a run's start is known).
    void forget(double position);

    // `ahead`: how far past the newest mark of a running run a position
    // still counts as voiced (the caller's look-ahead).
    Location locate(double position, double ahead = 0.0) const;
    // The newest mark at or before `position`, -1 when none.
    long lastAtOrBefore(double position) const;

    bool isTracking() const { return tracking; }
    size_t size() const { return count; }
    const Mark& mark(long i) const { return marks[(head + size_t(i)) % marks.size()]; }
    const Mark& newest() const { return mark(long(count) - 1); }
    // The newest period found, or 0 before any.
    double currentPeriod() const { return lastPeriod; }
    // How much the period grew from the cycle before the newest to the
    // newest (held within 3 % of it): carries a vibrato or a glide on
    // beyond the newest mark.
    double periodTrend() const;
    // How much the trend itself changed from one cycle to the next (held
    // within 1 % of the period).
    double periodCurvature() const;
    // The smooth period line through the middles of the cycles, carried on
    // past the middle of the newest one by the trend and its change: a
    // continuous function of the position, with no step at each carried-on
    // mark (a step there would jitter the output's cycles).
    double periodAhead(double position) const;
    // How far, in cents (RMS over the last few cycles), each new cycle's
    // length was from what the cycles before it predicted: a fraction of a
    // cent on a smooth voice, 10 and more on a real one whose cycles
    // jitter. Carried from run to run: a voice keeps its character.
    double surprise() const { return std::sqrt(unpredictability); }
    double sampleRate() const { return rate; }
    double longestPeriod() const { return maxPeriod; }

private:
    struct Lag
    {
        double lag = 0.0;
        float clarity = 0.0f;
        bool atEdge = true;
        float level = 0.0f; // RMS of the reference cycle
    };

    // The lag in [lo, hi] at which the `width` samples before `ref` repeat
    // best: the cycle before ref compared with the one `lag` later (forward)
    // or earlier (backward). Needs samples up to ref + hi + 1 (forward) or
    // back to ref - width - hi - 1 (backward).
    Lag search(const InputHistory& input, int64_t ref, long width, long lo, long hi, bool forward) const;
    Lag searchAround(const InputHistory& input, int64_t ref, double period, double spread, bool forward,
                     long longestLag = 1l << 30) const;
    bool startRun(const InputHistory& input, int64_t end, double period, double backfillFrom);
    void append(const Mark& m);
    void endRun() { tracking = false; }

    double rate = 48000.0;
    double minPeriod = 45.0;
    double maxPeriod = 735.0;
    std::vector<Mark> marks;
    size_t head = 0;
    size_t count = 0;
    bool tracking = false;
    bool centred = true;
    double lastPeriod = 0.0;
    double unpredictability = 0.0; // mean square of the cents each cycle missed its prediction by
    static constexpr double surpriseWeight = 0.15;
    std::vector<Mark> scratch; // a new run's marks, traced backwards
    mutable std::vector<float> correlations; // one search's, by lag
};
} // namespace tonra
