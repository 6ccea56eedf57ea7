#include "dsp/PitchShifterPSOLAVoice.h"

#include "dsp/SignalProcessing.h"
#include "parameters/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tonra
{
namespace
{
constexpr double infinite = std::numeric_limits<double>::infinity();

// sin(pi y) for y in [-1/2, 1/2] as an odd polynomial (Taylor terms to y^11,
// error below 6e-8), so that the rising and the falling half of two
// neighbouring windows, 1/2 + sin/2 and 1/2 - sin/2 of the same y, add up
// to one exactly.
inline float sinPi(float y)
{
    constexpr float c1 = 3.14159265358979f;
    constexpr float c3 = -5.16771278004997f;
    constexpr float c5 = 2.55016403987735f;
    constexpr float c7 = -0.599264529320792f;
    constexpr float c9 = 0.0821458866111282f;
    constexpr float c11 = -0.00737043094571435f;
    const float z = y * y;
    return y * (c1 + z * (c3 + z * (c5 + z * (c7 + z * (c9 + z * c11)))));
}

// Catmull-Rom weights of the four samples around a fractional position f.
inline void cubicWeights(float f, float w[4])
{
    const float f2 = f * f;
    const float f3 = f2 * f;
    w[0] = -0.5f * f3 + f2 - 0.5f * f;
    w[1] = 1.5f * f3 - 2.5f * f2 + 1.0f;
    w[2] = -1.5f * f3 + 2.0f * f2 + 0.5f * f;
    w[3] = 0.5f * f3 - 0.5f * f2;
}

// The read offsets (from `base`) and the window-scaled interpolation
// weights of n consecutive output samples of a grain read at `rate`:
// position i is anchorFraction + (from0 + i) rate, its whole part by
// truncation (floor written so that it vectorises).
void positionsAndWeights(float anchorFraction, int32_t from0, float rate, float share, int32_t base,
                         const float* __restrict shape, int32_t* __restrict at, float* const* weights, int32_t n)
{
    float* __restrict w0 = weights[0];
    float* __restrict w1 = weights[1];
    float* __restrict w2 = weights[2];
    float* __restrict w3 = weights[3];
    for (int32_t i = 0; i < n; ++i)
    {
        const float position = anchorFraction + float(from0 + i) * rate;
        const float truncated = float(int32_t(position));
        const float below = position < truncated ? 1.0f : 0.0f;
        const float whole = truncated - below;
        const float f = position - whole;
        const float f2 = f * f;
        const float f3 = f2 * f;
        const float scale = share * shape[i];
        at[i] = int32_t(whole) - base;
        w0[i] = (-0.5f * f3 + f2 - 0.5f * f) * scale;
        w1[i] = (1.5f * f3 - 2.5f * f2 + 1.0f) * scale;
        w2[i] = (-1.5f * f3 + 2.0f * f2 + 0.5f * f) * scale;
        w3[i] = (0.5f * f3 - 0.5f * f2) * scale;
    }
}

// How many output marks the shortest period allows beyond the block and the
// look-ahead: the grain pool's size.
constexpr size_t grainHeadroom = 16;
} // namespace

PitchShifterPSOLAVoice::PitchShifterPSOLAVoice(uint64_t index_) : index(index_) {}

void PitchShifterPSOLAVoice::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    if (ownsOutputBuffers)
    {
        ownBuffers.resize(size_t(std::max(channels, 0)));
        outputBuffers = &ownBuffers;
    }
    // Grains live from one output mark before their peak to one after it,
    // and marks are laid up to one period past a decision point a block
    // ahead: at the shortest output period this many can be alive at once,
    // so the pool never grows on the audio thread.
    const double longestGrain = 4.0 * std::ceil(rate / Units::noteToHz(CycleTracker::lowestVoicedNote));
    const size_t capacity = size_t((double(ProcessBlock::maxFrames) + 2.0 * longestGrain + rate * 0.02) / minimumOutputPeriod) + grainHeadroom;
    grains.clear();
    grains.shrink_to_fit();
    grains.reserve(capacity);
    // One record per output mark: as many as grains laid between two reads.
    pitchRecords.clear();
    pitchRecords.shrink_to_fit();
    pitchRecords.reserve(capacity);
    needsClear = true;
}

void PitchShifterPSOLAVoice::clear()
{
    grains.clear();
    correction = Glide();
    tuning.reset();
    replayLag = 0.0;
    outputPeriod = 200.0f;
    outputNote = Units::noPitch;
    inputNote = Units::noPitch;
    pitchRecords.clear();
    needsClear = false;
}

float PitchShifterPSOLAVoice::targetNoteFor(float x) const
{
    if (correctionAmount > 0.0f)
        if (const auto note = quantiser.nearest(x))
            return *note;
    return quantiser.nearestOnGrid(x);
}

void PitchShifterPSOLAVoice::record(double time, float input, float output, float target)
{
    if (!recordsPitch)
        return;
    // The first mark of a run is looked at twice; the second look counts.
    if (!pitchRecords.empty() && pitchRecords.back().time == time)
        pitchRecords.back() = { time, input, output, target };
    else if (pitchRecords.size() < pitchRecords.capacity())
        pitchRecords.push_back({ time, input, output, target });
}

float PitchShifterPSOLAVoice::processPitchCorrection(float x, double time, float speedSeconds)
{
    if (!(correctionAmount > 0.0f))
        return 0.0f;
    const float target = nearestScaleNote(x) - x;

    // Bring the glide up to this time.
    Glide& g = correction;
    const double elapsed = time - g.time;
    if (elapsed > 0.0 && g.remaining > 0.0)
    {
        const double step = std::min(elapsed, g.remaining);
        g.value += float(double(g.slope) * step);
        g.remaining -= step;
        if (g.remaining <= 0.0)
        {
            g.value = g.goal;
            g.remaining = 0.0;
        }
    }
    g.time = std::max(g.time, time);

    // A new goal starts a glide from where the correction stands.
    if (target != g.goal)
    {
        g.goal = target;
        const float speed = speedSeconds > 0.0f ? speedSeconds : 0.0f;
        const double length = std::min(std::trunc(sampleRate * double(speed)), double(1 << 30));
        if (!(length >= 1.0))
        {
            g.value = g.goal;
            g.remaining = 0.0;
        }
        else
        {
            g.slope = float((double(g.goal) - double(g.value)) / length);
            g.remaining = length;
        }
    }
    return g.value * correctionAmount;
}

double PitchShifterPSOLAVoice::lookAhead(const Context& context)
{
    // In real-time mode the output runs level with the input, ahead of the
    // newest confirmed mark by the cycle being confirmed, up to a decision
    // step, and an output period that may be twice the input's.
    return context.realTime && context.tracker != nullptr ? double(2 * context.step) + 3.0 * context.tracker->currentPeriod() : 0.0;
}

double PitchShifterPSOLAVoice::unpredictable(const CycleTracker& tracker)
{
    return std::clamp((tracker.surprise() - predictableCents) / unpredictableCents, 0.0, 1.0);
}

double PitchShifterPSOLAVoice::nextInterval(const Context& context, const Parameters& set, double peak, bool& unshifted)
{
    const CycleTracker& tracker = *context.tracker;
    const CycleTracker::Location where = tracker.locate(peak - double(context.delay), lookAhead(context));
    if (!where.voiced)
    {
        // Direct grains on a grid shared by every voice, which keeps the
        // unison voices aligned through every pause.
        inputNote = Units::noPitch;
        outputNote = Units::noPitch;
        record(peak, Units::noPitch, Units::noPitch, Units::noPitch);
        unshifted = true;
        const double grid = context.unvoicedPeriod;
        const double next = std::floor(peak / grid + 1.5) * grid;
        outputPeriod = float(next - peak);
        return next - peak;
    }

    const size_t at = context.at;
    float vibrato = set.vibrato.at(at);
    if (detuneSource)
        vibrato += detuneSource(index, int(at));
    const float pitch = set.pitch().at(at);
    float speed = set.correctionSpeed.at(at);
    if (!(speed > 0.0f))
        speed = 0.0f;

    double inPeriod = where.period;
    double inputAt = peak - double(context.delay);
    if (mode != Flatten)
    {
        // The period of the cycle the coming interval covers, measured in
        // its middle, so that the output follows a moving pitch on time
        // rather than half a period late (the correction is left out of this
        // first guess of the interval's length; it is small).
        const double guess = inPeriod / std::exp2(double(vibrato + pitch) / 12.0);
        if (std::isfinite(guess))
        {
            const CycleTracker::Location middle =
                tracker.locate(peak - double(context.delay) + 0.5 * guess, lookAhead(context));
            if (middle.voiced)
            {
                inPeriod = middle.period;
                inputAt += 0.5 * guess;
            }
        }
    }
    const float inNote = float(Units::hzToNote(sampleRate / inPeriod));
    const NoteChooser::Choice choice = context.notes != nullptr ? context.notes->at(inputAt) : NoteChooser::Choice();
    PitchCorrection::Settings correcting;
    correcting.amount = correctionAmount;
    correcting.speed = speed;
    correcting.humanize = set.humanize.at(at);
    correcting.naturalVibrato = set.naturalVibrato.at(at);
    double period;
    float aim;
    if (mode == Flatten)
    {
        // The note is on the reference's grid. NaturalVibrato puts the
        // singer's own vibrato on it while correcting.
        const float note = pitch + quantiser.referenceOffset();
        const float corr = processPitchCorrection(note, peak, speed);
        float natural = 0.0f;
        const float nv = correcting.naturalVibrato;
        if (correctionAmount > 0.0f && nv > 0.0f && choice.voiced && choice.centre > Units::noPitch)
            natural = std::min(nv, 1.0f) * (inNote - choice.centre);
        const float target = vibrato + (corr + note) + natural;
        period = sampleRate / Units::noteToHz(double(target));
        unshifted = false;
        aim = recordsPitch ? targetNoteFor(note) : note;
    }
    else
    {
        const float corr = tuning.correct(peak, inputAt, inNote + pitch, choice, pitch, correcting, sampleRate);
        const float shift = vibrato + (corr + pitch);
        period = inPeriod / std::exp2(double(shift) / 12.0);
        unshifted = shift == 0.0f && set.formant.at(at) == 0.0f && set.stereo.at(at) == 0.0f;
        if (recordsPitch)
            aim = tuning.target() > Units::noPitch ? tuning.target() : targetNoteFor(inNote + pitch);
        else
            aim = inNote + pitch;
    }
    const double longest = 4.0 * tracker.longestPeriod();
    if (!std::isfinite(period))
        period = minimumOutputPeriod;
    period = std::clamp(period, minimumOutputPeriod, longest);

    outputPeriod = float(period);
    inputNote = inNote;
    outputNote = float(Units::hzToNote(sampleRate / period));
    record(peak, inputNote, outputNote, aim);
    return period;
}

void PitchShifterPSOLAVoice::addGrain(const Context& context, const Parameters& set, double previousPeak, double peak,
                                      bool unshifted)
{
    if (grains.size() == grains.capacity())
        return; // cannot happen with the pool's size; never grow here
    if (!grains.empty())
    {
        PSOLA::OutputGrainData& last = grains.back();
        last.endKnown = true;
        last.fallTo = std::min(peak, last.peak + last.limit);
    }

    PSOLA::OutputGrainData g;
    g.peak = peak;
    g.fallTo = peak;
    g.limit = infinite;
    g.riseFrom = previousPeak;

    const CycleTracker& tracker = *context.tracker;
    const CycleTracker::Location where = tracker.locate(peak - double(context.delay), lookAhead(context));
    if (!unshifted && where.voiced)
    {
        const size_t at = context.at;
        const double inPeriod = where.period;
        double rate = std::exp2(double(set.formant.at(at)) / 12.0);
        if (!std::isfinite(rate))
            rate = context.rateLimit;
        rate = std::clamp(rate, 1.0 / context.rateLimit, context.rateLimit);
        const float offset = std::round(float(inPeriod) * set.stereo.at(at) * 0.5f);
        const double stereo = std::isfinite(offset) ? std::clamp(double(offset), -inPeriod, inPeriod) : 0.0;
        const double riseFrom = std::max(previousPeak, peak - inPeriod);
        // Reads stay at least three samples behind the output time (the
        // interpolation reads two ahead of its position).
        constexpr double margin = 3.0;

        bool ok = true;
        double source = 0.0;
        double nextSource = 0.0;
        float blend = 0.0f;
        if (!context.realTime)
        {
            // Where the output mark falls between two input marks, its grain
            // mixes the two cycles in proportion: the output then moves
            // smoothly through the input's cycles instead of in whole-cycle
            // steps, which would turn every slow change of the voice (a
            // vibrato, a glide) into a small jump at each repeated or skipped
            // cycle.
            // The unison copies, heard through each other's detuned beating,
            // take the nearest cycle alone at half the cost.
            if (index == 0)
            {
                source = where.previous;
                nextSource = where.next;
                blend = float(where.fraction);
            }
            else
            {
                source = where.nearest;
            }
            const double latest = blend > 0.0f ? nextSource : source;
            const double ahead = (peak - latest) - std::fabs(stereo) * 0.5 - margin;
            if (rate > 1.0 && ahead < inPeriod * (rate - 1.0))
                rate = std::max(1.0, 1.0 + ahead / inPeriod);
        }
        else
        {
            // No look-ahead: the grain is centred, like the others, on the
            // cycles either side of a point a little more than a period
            // before its peak, the last whose whole grain has been heard by
            // the time each of its samples is played (every read behind the
            // output). So it replays the voice about a period late, with the
            // window's peak on a cycle's mark. That lag eases towards its
            // goal slowly: a lag that followed every swing of a vibrato
            // would bend the pitch like a moving microphone. It grows at
            // once when a falling pitch needs it.
            const double bound = peak - margin - std::fabs(stereo) -
                                 std::max({ 0.0, inPeriod * (rate - 1.0), (peak - riseFrom) * (1.0 - rate) });
            const double needed = replayHeadroom * inPeriod;
            const double goal = (replayGoal + doubtfulLag * unpredictable(tracker)) * inPeriod;
            const bool continuing = !grains.empty() && grains.back().voiced && replayLag > 0.0;
            if (!continuing || replayLag < needed)
                replayLag = goal;
            else
                replayLag += (goal - replayLag) * std::min(1.0, (peak - previousPeak) / (replaySettling * sampleRate));
            CycleTracker::Location around = tracker.locate(bound - replayLag, lookAhead(context));
            if (around.voiced && around.next > bound)
                around = tracker.locate(bound - replayLag - (around.next - bound), lookAhead(context));
            ok = around.voiced && around.next <= bound && bound - around.next <= 2.0 * inPeriod;
            if (ok)
            {
                source = around.previous;
                nextSource = around.next;
                blend = float(around.fraction);
                // A cycle past the newest confirmed mark is where the
                // marks before it say it will be. On a voice whose cycles
                // jitter that guess is off by a few samples, and a grain
                // centred on it is out of step with its neighbours: the
                // confirmed cycle takes its share.
                const double doubt = unpredictable(tracker);
                const double confirmed = tracker.size() > 0 ? tracker.newest().position : source;
                if (doubt > 0.0 && nextSource > confirmed + 0.5)
                {
                    blend = float(double(blend) * (1.0 - doubt));
                    if (source > confirmed + 0.5)
                        source += (confirmed - source) * doubt;
                }
            }
        }

        if (ok)
        {
            g.voiced = true;
            g.source = source;
            g.nextSource = nextSource;
            g.blend = blend;
            g.rate = float(rate);
            g.stereoOffset = int(stereo);
            g.limit = inPeriod;
            g.riseFrom = riseFrom;
        }
    }
    if (!g.voiced && !grains.empty() && !grains.back().voiced)
    {
        grains.back().plainFall = true;
        g.plainRise = true;
    }
    grains.push_back(g);
}

void PitchShifterPSOLAVoice::schedule(const Context& context, const Parameters& set)
{
    if (!enabled || !active || context.tracker == nullptr)
        return;
    if (needsClear)
        clear();

    bool unshifted = true;
    if (grains.empty())
    {
        // The first mark on the grid at or after now, rising from the one before.
        const double grid = context.unvoicedPeriod;
        const double first = std::ceil(double(context.now) / grid) * grid;
        nextInterval(context, set, first, unshifted);
        addGrain(context, set, first - grid, first, unshifted);
    }
    while (!grains.empty() && grains.back().peak < double(context.horizon))
    {
        const double peak = grains.back().peak;
        const double interval = nextInterval(context, set, peak, unshifted);
        const size_t before = grains.size();
        addGrain(context, set, peak, peak + interval, unshifted);
        if (grains.size() == before)
            break;
    }
}

void PitchShifterPSOLAVoice::retire(int64_t time)
{
    const double t = double(time);
    grains.erase(std::remove_if(grains.begin(), grains.end(),
                                [t](const PSOLA::OutputGrainData& g) { return g.endKnown && g.fallTo <= t; }),
                 grains.end());
}

void PitchShifterPSOLAVoice::renderGrain(const PSOLA::OutputGrainData& g, const InputHistory* inputs,
                                         float* const* targets, unsigned long firstChannel, unsigned long count,
                                         int64_t from, int64_t to, long delay, bool realTime)
{
    const double fallTo = g.endKnown ? g.fallTo : g.peak;
    const int64_t turn = int64_t(std::ceil(g.peak));
    // A plain rise was rendered by the grain before; a plain fall is a copy.
    const int64_t first = std::max(from, g.plainRise ? turn : int64_t(std::ceil(g.riseFrom)));
    const int64_t last = std::min(to, int64_t(std::ceil(fallTo)));
    if (first >= last)
        return;
    const long n = long(last - first);
    const int64_t split = std::clamp(turn, first, last);

    if (g.plainFall && split == first)
    {
        for (unsigned long c = 0; c < count; ++c)
        {
            const float* src = inputs[c].span(first - delay);
            float* out = targets[c] + (first - from);
            for (long i = 0; i < n; ++i)
                out[i] += src[i];
        }
        return;
    }

    // Window: rising half up to the peak, falling half after it. Each
    // sample's place in it is worked out from its own absolute position
    // (an exact whole number of samples from a fixed point of the grain),
    // so it does not depend on where the block begins.
    float* win = scratch.window;
    if (split > first)
    {
        const double origin = std::floor(g.riseFrom);
        const float offset = float(g.riseFrom - origin);
        const float inverse = float(1.0 / std::max(g.peak - g.riseFrom, 1e-9));
        const int32_t from0 = int32_t(first - int64_t(origin));
        const int32_t count0 = int32_t(split - first);
        for (int32_t i = 0; i < count0; ++i)
        {
            float u = (float(from0 + i) - offset) * inverse;
            u = u < 1.0f ? u : 1.0f;
            win[i] = 0.5f + 0.5f * sinPi(u - 0.5f);
        }
    }
    long copied = n; // the plain copy of a fall starts at the split
    if (last > split)
    {
        if (g.plainFall)
        {
            copied = long(split - first);
        }
        else
        {
            const double origin = std::floor(g.peak);
            const float offset = float(g.peak - origin);
            const float inverse = float(1.0 / std::max(fallTo - g.peak, 1e-9));
            const int32_t from0 = int32_t(split - int64_t(origin));
            const int32_t count0 = int32_t(last - split);
            float* fall = win + (split - first);
            for (int32_t i = 0; i < count0; ++i)
            {
                float u = (float(from0 + i) - offset) * inverse;
                u = u < 1.0f ? u : 1.0f;
                fall[i] = 0.5f - 0.5f * sinPi(u - 0.5f);
            }
        }
    }

    if (!g.voiced)
    {
        for (unsigned long c = 0; c < count; ++c)
        {
            const float* src = inputs[c].span(first - delay);
            float* out = targets[c] + (first - from);
            for (long i = 0; i < copied; ++i)
                out[i] += src[i] * win[i];
            for (long i = copied; i < n; ++i)
                out[i] += src[i];
        }
        return;
    }

    // Where each channel reads relative to the grain's source, in whole
    // samples: half the offset either way around the mark (the odd sample
    // to the first channel), or in real-time mode only ever earlier.
    const unsigned long channels = (unsigned long) std::max(channelCount, 1);
    auto shiftOf = [&](unsigned long channel) {
        const int offset = g.stereoOffset;
        if (channels < 2 || offset == 0)
            return int64_t(0);
        const int lead = offset > 0 ? (offset + 1) / 2 : -((-offset + 1) / 2);
        int64_t shift = channel == 0 ? lead : int64_t(lead) - offset;
        if (realTime)
            shift -= std::max<int64_t>(lead, int64_t(lead) - offset);
        return shift;
    };

    // Samples: one or two sources (the cycles either side of the output
    // mark), read at the grain's rate with four-point interpolation whose
    // offsets and weights every channel shares.
    int32_t* offsets = scratch.offsets;
    float* const* weights = scratch.weights;
    const int sources = g.blend > 0.0f ? 2 : 1;
    const double peakOrigin = std::floor(g.peak);
    const int64_t peakBase = int64_t(peakOrigin);
    for (int which = 0; which < sources; ++which)
    {
        const double source = which == 0 ? g.source : g.nextSource;
        const float share = sources == 1 ? 1.0f : (which == 0 ? 1.0f - g.blend : g.blend);
        if (g.rate == 1.0f)
        {
            // A whole-sample step: the same four weights all along.
            const double position = source - g.peak;
            const double whole = std::floor(position);
            float w[4];
            cubicWeights(float(position - whole), w);
            for (float& x : w)
                x *= share;
            for (unsigned long c = 0; c < count; ++c)
            {
                const float* src = inputs[c].span(first + int64_t(whole) + shiftOf(firstChannel + c) - 1);
                float* out = targets[c] + (first - from);
                for (long i = 0; i < n; ++i)
                    out[i] += win[i] * (w[0] * src[i] + w[1] * src[i + 1] + w[2] * src[i + 2] + w[3] * src[i + 3]);
            }
            continue;
        }

        // position(t) = source + (t - peak) rate, from a fixed point of the
        // grain: whole samples plus a fraction. The reads only move forward:
        // offsets count from the first.
        const double anchor = source + (peakOrigin - g.peak) * double(g.rate);
        const double anchorWhole = std::floor(anchor);
        const float anchorFraction = float(anchor - anchorWhole);
        const int32_t from0 = int32_t(first - peakBase);
        const long lowest = long(std::floor(anchorFraction + float(from0) * g.rate));
        // Each position from its own sample's distance to the grain's peak,
        // whatever the block, counted from the lowest.
        positionsAndWeights(anchorFraction, from0, g.rate, share, int32_t(lowest), win, offsets, weights, int32_t(n));
        for (unsigned long c = 0; c < count; ++c)
        {
            const float* src = inputs[c].span(int64_t(anchorWhole) + lowest + shiftOf(firstChannel + c) - 1);
            float* out = targets[c] + (first - from);
            for (long i = 0; i < n; ++i)
            {
                const float* x = src + offsets[i];
                out[i] += weights[0][i] * x[0] + weights[1][i] * x[1] + weights[2][i] * x[2] + weights[3][i] * x[3];
            }
        }
    }
}

void PitchShifterPSOLAVoice::render(const InputHistory* inputs, float* const* outputs, unsigned long firstChannel,
                                    unsigned long count, int64_t from, unsigned long frames, long delay, bool realTime)
{
    if (needsClear)
        clear();
    if (!enabled || !active || outputBuffers == nullptr || firstChannel + count > outputBuffers->size())
        return;

    float* targets[maxRenderChannels];
    count = std::min<unsigned long>(count, maxRenderChannels);
    for (unsigned long c = 0; c < count; ++c)
    {
        targets[c] = (*outputBuffers)[firstChannel + c].data;
        SignalProcessing::clear(targets[c], frames);
    }
    const int64_t to = from + int64_t(frames);
    for (const auto& g : grains)
        renderGrain(g, inputs, targets, firstChannel, count, from, to, delay, realTime);

    for (unsigned long c = 0; c < count; ++c)
    {
        if (postProcess)
            postProcess(targets[c], frames, firstChannel + c, index);
        SignalProcessing::add(outputs[c], targets[c], outputs[c], frames);
    }
}
} // namespace tonra
