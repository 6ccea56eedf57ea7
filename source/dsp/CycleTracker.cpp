#include "dsp/CycleTracker.h"

#include "parameters/Units.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace
{
// Sum of a[i] * b[i] in eight independent partial sums, which the compiler
// turns into vector instructions.
float dot(const float* a, const float* b, long n)
{
    float s[8] = {};
    long i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            s[k] += a[i + k] * b[i + k];
    float total = ((s[0] + s[4]) + (s[1] + s[5])) + ((s[2] + s[6]) + (s[3] + s[7]));
    for (; i < n; ++i)
        total += a[i] * b[i];
    return total;
}

double energy(const float* a, long n)
{
    return double(dot(a, a, n));
}

// A period that repeats as well as its double (within this much) is the
// real one: a voice whose second harmonic is strong repeats well after half
// its period too, but clearly less well than after a whole one.
constexpr float sameClarity = 0.02f;
// A longer period must repeat clearly better to replace the tracked one.
constexpr float clearlyBetter = 0.1f;
} // namespace

void CycleTracker::init(double sampleRate, uint64_t historyCapacity)
{
    rate = sampleRate;
    minPeriod = std::floor(sampleRate / Units::noteToHz(highestVoicedNote));
    maxPeriod = std::ceil(sampleRate / Units::noteToHz(lowestVoicedNote));
    const size_t capacity = size_t(double(historyCapacity) / minPeriod) + 16;
    marks.assign(capacity, Mark());
    scratch.assign(capacity, Mark());
    // Every lag a search may try, from the widest search around the longest
    // period, and one either side for the refinement.
    correlations.assign(size_t(std::ceil(maxPeriod * (1.0 + wideSpread))) + 4, 0.0f);
    clear();
}

void CycleTracker::clear()
{
    head = 0;
    count = 0;
    tracking = false;
    lastPeriod = 0.0;
    unpredictability = 0.0;
}

void CycleTracker::append(const Mark& m)
{
    if (marks.empty())
        return;
    if (count == marks.size())
    {
        // Full: the oldest goes (the caller forgets old marks long before).
        head = (head + 1) % marks.size();
        --count;
    }
    marks[(head + count) % marks.size()] = m;
    ++count;
}

void CycleTracker::forget(double position)
{
    bool droppedRunMark = false;
    while (count > 1 && mark(0).position < position && mark(1).position <= position)
    {
        droppedRunMark = !mark(1).runStart;
        head = (head + 1) % marks.size();
        --count;
    }
    if (droppedRunMark && count > 0)
        marks[head].runStart = true;
}

CycleTracker::Lag CycleTracker::search(const InputHistory& input, int64_t ref, long width, long lo, long hi,
                                       bool forward) const
{
    Lag best;
    if (width < 2 || lo < 2 || hi < lo)
        return best;

    // The cycle compared: centred on ref, or ending there.
    const long after = centred ? width / 2 : 0;
    const float* reference = input.span(ref - width + after);
    const double referenceEnergy = energy(reference, width);
    best.level = float(std::sqrt(referenceEnergy / double(width)));
    if (!(referenceEnergy > 0.0))
        return best;

    // Correlations at lo - 1 .. hi + 1, so the peak can be refined at the edges too.
    float* ncc = correlations.data();
    lo = std::max(lo, 2l);
    hi = std::min(hi, lo + long(correlations.size()) - 3);
    if (hi < lo)
        return best;
    const long first = lo - 1;
    const long last = hi + 1;

    // The candidate cycle for lag k starts at `start(k)`; its energy slides
    // by one sample per lag.
    auto start = [&](long k) { return forward ? ref - width + after + k : ref - width + after - k; };
    double candidateEnergy = energy(input.span(start(first)), width);
    for (long k = first; k <= last; ++k)
    {
        const float* candidate = input.span(start(k));
        const double product = referenceEnergy * candidateEnergy;
        ncc[k - first] = product > 1.0e-30 ? float(double(dot(reference, candidate, width)) / std::sqrt(product)) : 0.0f;
        // Slide the energy to lag k + 1.
        const int64_t leaving = forward ? start(k) : start(k) + width - 1;
        const int64_t entering = forward ? start(k) + width : start(k) - 1;
        const double out = double(input.at(leaving));
        const double in = double(input.at(entering));
        candidateEnergy = std::max(0.0, candidateEnergy - out * out + in * in);
    }

    long at = lo;
    for (long k = lo + 1; k <= hi; ++k)
        if (ncc[k - first] > ncc[at - first])
            at = k;

    // Near its peak the correlation of a voice is close to a cosine of the
    // lag (its strongest harmonic): the cosine through the three whole lags
    // around the best one places the peak without the bias a parabola has
    // on short periods, and it is a parabola where the curve is wide.
    const double left = ncc[at - 1 - first];
    const double centre = ncc[at - first];
    const double right = ncc[at + 1 - first];
    double offset = 0.0;
    double peak = centre;
    const double curvature = left - 2.0 * centre + right;
    if (curvature < 0.0 && centre > 0.0)
    {
        const double c = (left + right) / (2.0 * centre);
        if (c > -1.0 && c < 1.0)
        {
            const double omega = std::acos(c);
            offset = std::clamp(std::atan((right - left) / (2.0 * centre * std::sin(omega))) / omega, -0.5, 0.5);
            peak = centre / std::cos(omega * offset);
        }
        else
        {
            offset = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
            peak = centre - 0.25 * (left - right) * offset;
        }
    }
    best.lag = double(at) + offset;
    best.clarity = float(std::min(peak, 1.0));
    best.atEdge = at == lo || at == hi;
    return best;
}

CycleTracker::Lag CycleTracker::searchAround(const InputHistory& input, int64_t ref, double period, double spread,
                                             bool forward, long longestLag) const
{
    const long lo = long(std::floor(std::max(period * (1.0 - spread), minPeriod * (1.0 - spread))));
    const long hi = std::min(long(std::ceil(std::min(period * (1.0 + spread), maxPeriod * (1.0 + spread)))), longestLag);
    const long width = std::max(long(std::lround(period)), 2l);
    return search(input, ref, width, lo, hi, forward);
}

void CycleTracker::extend(const InputHistory& input, int64_t end)
{
    while (tracking && count > 0)
    {
        const Mark last = newest();
        const double period = lastPeriod;
        const int64_t ref = int64_t(std::llround(last.position));

        // The narrow search needs the input up to one sample past its longest
        // lag. Before all of it has come, a peak that the input has already
        // passed (the correlation falling again after it) is the cycle's end
        // all the same: the mark is confirmed as soon as the cycle is heard.
        const long narrowHi = long(std::ceil(period * (1.0 + narrowSpread)));
        const long after = centred ? long(std::lround(period)) / 2 : 0;
        Lag found;
        if (ref + narrowHi + after + 1 >= end)
        {
            const long available = long(end - ref) - after - 2;
            if (available < long(std::floor(period * (1.0 - narrowSpread))) + 2)
                break;
            found = searchAround(input, ref, period, narrowSpread, true, available);
            if (found.atEdge || found.clarity < keepClarity)
                break; // wait for the rest of the range
        }
        else
        {
            found = searchAround(input, ref, period, narrowSpread, true);
        }
        if (found.atEdge || found.clarity < keepClarity)
        {
            const long wideHi = long(std::ceil(period * (1.0 + wideSpread)));
            if (ref + wideHi + after + 1 >= end)
                break; // wait for the input the wider search needs
            found = searchAround(input, ref, period, wideSpread, true);
            if (found.atEdge || found.clarity < keepClarity)
            {
                endRun();
                break;
            }
        }
        if (found.level < silenceGate || found.lag < minPeriod || found.lag > maxPeriod)
        {
            endRun();
            break;
        }
        Mark next;
        next.position = last.position + found.lag;
        next.period = float(found.lag);
        next.clarity = found.clarity;
        // How far this cycle is from what the marks before it predicted.
        if (count >= 4 && !last.runStart && !mark(long(count) - 2).runStart && !mark(long(count) - 3).runStart)
        {
            const double predicted = lastPeriod + periodTrend() + periodCurvature();
            const double miss = 1200.0 * std::log2(found.lag / predicted);
            unpredictability += (std::min(miss * miss, 2500.0) - unpredictability) * surpriseWeight;
        }
        append(next);
        lastPeriod = found.lag;
    }
}

bool CycleTracker::startRun(const InputHistory& input, int64_t end, double period, double backfillFrom)
{
    if (!(period >= minPeriod && period <= maxPeriod))
        return false;

    // Anchor on the highest sample of a whole cycle that ends half a period
    // before the newest input, so the peak is a real one and not the edge of
    // a rising slope.
    const long width = long(std::lround(period));
    const int64_t from = end - width - width / 2;
    const float* cycle = input.span(from);
    long peakAt = 0;
    for (long i = 1; i < width; ++i)
        if (cycle[i] > cycle[peakAt])
            peakAt = i;
    const int64_t anchor = from + peakAt;

    Lag previous = searchAround(input, anchor, period, wideSpread, false);
    if (previous.atEdge || previous.clarity < enterClarity || previous.level < silenceGate)
        return false;
    if (previous.lag * 0.5 >= minPeriod)
    {
        const Lag half = searchAround(input, anchor, previous.lag * 0.5, narrowSpread, false);
        if (!half.atEdge && half.clarity >= previous.clarity - sameClarity)
            previous = half;
    }
    if (previous.lag < minPeriod || previous.lag > maxPeriod)
        return false;

    // Trace the run back towards its onset, one cycle at a time, while the
    // cycles repeat, no further than the caller still needs and than the
    // previous run's last mark.
    const double oldestUseful = std::max(backfillFrom, count > 0 ? newest().position + minPeriod : backfillFrom);
    const double oldestReadable = double(end) - double(input.capacity()) + 4.0 * maxPeriod;
    size_t traced = 0;
    double position = double(anchor);
    double lag = previous.lag;
    float clarity = previous.clarity;
    scratch[traced++] = Mark { position, float(lag), clarity, false };
    while (traced < scratch.size())
    {
        const double earlier = position - lag;
        if (earlier < oldestUseful || earlier - 3.0 * lag < oldestReadable)
            break;
        const Lag step = searchAround(input, int64_t(std::llround(earlier)), lag, narrowSpread, false);
        if (step.atEdge || step.clarity < keepClarity || step.level < silenceGate)
            break;
        position = earlier;
        lag = step.lag;
        clarity = step.clarity;
        scratch[traced++] = Mark { position, float(lag), clarity, false };
    }

    // The new run takes over from the marks of the one before it that it
    // reaches back to (after an octave correction, say): marks stay in
    // ascending order, which the searches and forget() rely on.
    while (count > 0 && newest().position >= scratch[traced - 1].position)
        --count;
    for (size_t i = traced; i-- > 0;)
    {
        Mark m = scratch[i];
        m.runStart = i + 1 == traced;
        // A mark's period is its distance from the mark before it.
        if (i + 1 < traced)
            m.period = float(m.position - scratch[i + 1].position);
        append(m);
    }
    tracking = true;
    lastPeriod = previous.lag;
    return true;
}

void CycleTracker::detected(const InputHistory& input, int64_t end, float note, double backfillFrom)
{
    if (!(note >= float(lowestVoicedNote) && note <= float(highestVoicedNote)))
        return; // no pitch: the tracker's own judgement stands
    const double period = rate / Units::noteToHz(double(note));
    if (!tracking || count == 0)
    {
        startRun(input, end, period, backfillFrom);
        return;
    }
    if (std::fabs(12.0 * std::log2(lastPeriod / period)) <= disagreement)
        return;

    // They disagree: compare how well the cycle before the newest mark
    // repeats at either period.
    const int64_t ref = int64_t(std::llround(newest().position));
    const Lag current = searchAround(input, ref, lastPeriod, narrowSpread, false);
    const Lag proposed = searchAround(input, ref, period, narrowSpread, false);
    if (proposed.atEdge)
        return;
    const bool shorter = proposed.lag < current.lag;
    if ((shorter && proposed.clarity >= current.clarity - sameClarity) ||
        proposed.clarity > current.clarity + clearlyBetter)
    {
        endRun();
        startRun(input, end, proposed.lag, backfillFrom);
    }
}

long CycleTracker::lastAtOrBefore(double position) const
{
    long lo = 0;
    long hi = long(count) - 1;
    long found = -1;
    while (lo <= hi)
    {
        const long mid = (lo + hi) / 2;
        if (mark(mid).position <= position)
        {
            found = mid;
            lo = mid + 1;
        }
        else
        {
            hi = mid - 1;
        }
    }
    return found;
}

double CycleTracker::periodTrend() const
{
    if (count < 2 || newest().runStart)
        return 0.0;
    const double change = lastPeriod - double(mark(long(count) - 2).period);
    const double limit = 0.03 * lastPeriod;
    return std::clamp(change, -limit, limit);
}

double CycleTracker::periodCurvature() const
{
    if (count < 3 || newest().runStart || mark(long(count) - 2).runStart)
        return 0.0;
    const double p0 = double(mark(long(count) - 3).period);
    const double p1 = double(mark(long(count) - 2).period);
    const double limit = 0.01 * lastPeriod;
    return std::clamp((lastPeriod - p1) - (p1 - p0), -limit, limit);
}

double CycleTracker::periodAhead(double position) const
{
    const double middle = newest().position - 0.5 * lastPeriod;
    const double cycles = std::max(0.0, (position - middle) / lastPeriod);
    return lastPeriod + cycles * periodTrend() + 0.5 * cycles * (cycles + 1.0) * periodCurvature();
}

CycleTracker::Location CycleTracker::locate(double position, double ahead) const
{
    Location where;
    if (count == 0)
        return where;
    const long k = lastAtOrBefore(position);
    const long n = long(count);

    if (k >= 0 && k + 1 < n && !mark(k + 1).runStart)
    {
        // Between two marks of one run.
        const Mark& a = mark(k);
        const Mark& b = mark(k + 1);
        const double interval = b.position - a.position;
        where.voiced = true;
        where.previous = a.position;
        where.next = b.position;
        where.fraction = (position - a.position) / interval;
        where.nearest = where.fraction <= 0.5 ? a.position : b.position;
        // The period as a smooth line through the middles of the cycles, so
        // a vibrato or a glide is followed without a step at every mark.
        const double middle = 0.5 * (a.position + b.position);
        const bool hasPrevious = !a.runStart && k > 0;
        const bool hasNext = k + 2 < n && !mark(k + 2).runStart;
        if (position < middle && hasPrevious)
        {
            const double previousMiddle = a.position - 0.5 * double(a.period);
            const double f = (position - previousMiddle) / (middle - previousMiddle);
            where.period = double(a.period) + (interval - double(a.period)) * f;
        }
        else if (position >= middle && hasNext)
        {
            const Mark& c = mark(k + 2);
            const double nextMiddle = 0.5 * (b.position + c.position);
            const double f = (position - middle) / (nextMiddle - middle);
            where.period = interval + ((c.position - b.position) - interval) * f;
        }
        else if (position >= middle && tracking && k + 2 == n)
        {
            // The newest cycle's second half: the line goes on as it will
            // past the newest mark.
            where.period = periodAhead(position);
        }
        else
        {
            where.period = interval;
        }
        return where;
    }
    if (k >= 0 && k + 1 == n && tracking)
    {
        // Ahead of a running run's newest mark: its next marks are not
        // confirmed yet. Carry the marks on, each cycle longer than the one
        // before by the trend, as far as the caller looks ahead.
        const Mark& a = mark(k);
        if (position - a.position > 2.0 * lastPeriod + ahead)
            return where;
        // A vibrato bends the period smoothly: the trend and its change
        // (the period's second difference) carry it on.
        double trend = periodTrend();
        const double curvature = periodCurvature();
        double from = a.position;
        trend += curvature;
        double period = lastPeriod + trend;
        for (int cycles = 0; from + period <= position && cycles < 64; ++cycles)
        {
            from += period;
            trend += curvature;
            period += trend;
        }
        where.voiced = true;
        where.previous = from;
        where.next = from + period;
        where.period = periodAhead(position);
        where.fraction = (position - from) / period;
        where.nearest = where.fraction <= 0.5 ? where.previous : where.next;
        return where;
    }
    if (k >= 0)
    {
        // After the last mark of an ended run: voiced within half a period.
        const Mark& a = mark(k);
        if (position - a.position <= 0.5 * double(a.period))
        {
            where.voiced = true;
            where.previous = where.next = where.nearest = a.position;
            where.period = double(a.period);
            return where;
        }
    }
    if (k + 1 < n)
    {
        // Just before a run's first mark.
        const Mark& b = mark(k + 1);
        if (b.position - position <= 0.5 * double(b.period))
        {
            where.voiced = true;
            where.previous = where.next = where.nearest = b.position;
            where.period = double(b.period);
        }
    }
    return where;
}
} // namespace tonra
