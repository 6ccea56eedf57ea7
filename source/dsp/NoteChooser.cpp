#include "dsp/NoteChooser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tonra
{
namespace
{
constexpr double pi = 3.14159265358979323846;

bool isVoiced(float note)
{
    return note > Units::noPitch;
}

size_t powerOfTwo(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

void NoteChooser::init(double sampleRate, int64_t stride_, int64_t longestLookAhead)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    stride = std::max<int64_t>(stride_, 1);
    longestLookAheadPoints = std::max<int64_t>(longestLookAhead / stride, 0);
    const int64_t lookAheadPoints = longestLookAheadPoints;
    const double perSecond = rate / double(stride);
    windowPoints = std::max<int64_t>(std::llround(windowSeconds * perSecond), 2);
    gapPoints = std::max<int64_t>(std::llround(phraseGap * perSecond), 1);
    steadyLagPoints = std::llround(steadyLag * perSecond);
    landingPoints = std::llround(landing * perSecond);
    confirmationPoints = std::max<int64_t>(std::llround(confirmation * perSecond), 1);
    depthFade = float(std::exp(-1.0 / (depthMemory * perSecond)));
    vibratoMemoryPoints = std::llround(vibratoMemory * perSecond);

    // The oldest point read is two windows behind the decided one (the
    // window before an excursion that started a window ago).
    history.assign(powerOfTwo(size_t(3 * windowPoints + lookAheadPoints + 16)), Units::noPitch);
    sums.assign(history.size(), 0.0);
    counts.assign(history.size(), 0);
    ahead.assign(powerOfTwo(size_t(lookAheadPoints + 1)), Units::noPitch);
    settled.assign(ahead.size(), 0);
    gathered.assign(size_t(2 * windowPoints + 8), Units::noPitch);
    // Voices ask about times from a little before the newest decision to a
    // little after it.
    decisions.assign(powerOfTwo(size_t(2 * (windowPoints + lookAheadPoints) + 64)), Decision());
    clear();
}

void NoteChooser::clear()
{
    lookAheadPoints = std::clamp<int64_t>(requestedLookAhead / stride, 0, longestLookAheadPoints);
    std::fill(history.begin(), history.end(), Units::noPitch);
    std::fill(ahead.begin(), ahead.end(), Units::noPitch);
    std::fill(settled.begin(), settled.end(), 0);
    std::fill(decisions.begin(), decisions.end(), Decision());
    noNotes.setEnabledPitchClasses(0);
    midiQuantiser.setKey(0);
    targets = &quantiser;
    bend = 0.0f;
    newestStored = -1;
    aheadFrom = 0;
    aheadCount = 0;
    newestDecided = -1;
    phase = Phase::Silent;
    phraseStart = 0;
    noteStart = 0;
    lastVoiced = -1;
    held = Units::noPitch;
    centre = Units::noPitch;
    depth = 0.0f;
    steadyCentre = 0.0f;
    steadyKnown = false;
    confirmed = false;
    looked = false;
    landedAt = 0;
    vibratoSeen = std::numeric_limits<int64_t>::min() / 2;
    vibrato = Sine();
    excursionStart = -1;
    noteId = 0;
    phraseId = 0;
}

float NoteChooser::sample(const CycleTracker& tracker, int64_t point) const
{
    const CycleTracker::Location where = tracker.locate(double(point * stride));
    if (!where.voiced || !(where.period > 0.0))
        return Units::noPitch;
    return float(Units::hzToNote(rate / where.period));
}

void NoteChooser::store(int64_t point, float note)
{
    // Running sums of the voiced pitch, so that a window's mean costs two reads.
    const size_t at = size_t(point) & (history.size() - 1);
    const size_t before = size_t(point - 1) & (history.size() - 1);
    const bool continues = point > 0 && newestStored == point - 1;
    history[at] = note;
    sums[at] = (continues ? sums[before] : 0.0) + (isVoiced(note) ? double(note) : 0.0);
    counts[at] = (continues ? counts[before] : 0) + (isVoiced(note) ? 1 : 0);
    if (!continues)
        sumsFrom = point;
    newestStored = point;
}

float NoteChooser::pitchAt(int64_t point) const
{
    if (point < 0)
        return Units::noPitch;
    if (point <= newestStored)
        return point > newestStored - int64_t(history.size()) ? history[size_t(point) & (history.size() - 1)]
                                                              : Units::noPitch;
    const int64_t i = point - aheadFrom;
    return i >= 0 && i < aheadCount ? ahead[size_t(point) & (ahead.size() - 1)] : Units::noPitch;
}

void NoteChooser::setQuantiser(const ScaleQuantiser& q)
{
    quantiser = q;
    midiQuantiser.setReference(q.getReference());
}

void NoteChooser::update(const CycleTracker& tracker, int64_t now, float transpose, bool choosing, MidiTargets* midi,
                         int midiMode)
{
    const int64_t point = floorDiv(now, stride) - lookAheadPoints;
    if (point <= newestDecided || point < 0)
        return;

    // Points older than the look-ahead are final: the tracker no longer
    // traces a run back over them. A point of the look-ahead between two
    // marks of a run keeps its pitch, and is read once; one past the newest
    // mark, or unvoiced (a new run may be traced back over it), is read
    // again at every update.
    const size_t mask = ahead.size() - 1;
    auto cached = [&](int64_t p) {
        return p >= aheadFrom && p < aheadFrom + aheadCount && settled[size_t(p) & mask] != 0;
    };
    for (int64_t p = std::max(newestStored + 1, point - int64_t(history.size()) + 1); p <= point; ++p)
        store(p, cached(p) ? ahead[size_t(p) & mask] : sample(tracker, p));

    if (!choosing)
    {
        // Nothing asks for a note: the pitch is kept, the choice starts
        // afresh when something does.
        phase = Phase::Silent;
        held = Units::noPitch;
        aheadCount = 0;
        Decision& d = decisions[size_t(point) & (decisions.size() - 1)];
        d.point = point;
        d.choice = Choice();
        newestDecided = point;
        if (midi != nullptr)
            midi->at(point * stride); // what is held stays known, for the editor
        return;
    }

    const double newestMark = tracker.size() > 0 ? tracker.newest().position : -1.0;
    for (int64_t p = point + 1; p <= point + lookAheadPoints; ++p)
    {
        if (cached(p))
            continue;
        const float note = sample(tracker, p);
        ahead[size_t(p) & mask] = note;
        settled[size_t(p) & mask] = isVoiced(note) && double(p * stride) < newestMark ? 1 : 0;
    }
    aheadFrom = point + 1;
    aheadCount = lookAheadPoints;
    // Normally one new point; after a long break only the latest few matter.
    for (int64_t p = std::max(newestDecided + 1, point - 4); p <= point; ++p)
    {
        // The notes to go to at this point: the key's scale, or the notes
        // a MIDI part holds there.
        targets = &quantiser;
        bend = 0.0f;
        if (midi != nullptr && midiMode != MidiOff)
        {
            const MidiTargets::State held = midi->at(p * stride);
            bend = held.bend;
            if (held.heldClasses != 0)
            {
                if (held.heldClasses != midiClasses)
                {
                    midiClasses = held.heldClasses;
                    float degrees[12];
                    size_t n = 0;
                    for (int pc = 0; pc < 12; ++pc)
                        if ((midiClasses >> pc) & 1u)
                            degrees[n++] = float(pc);
                    midiQuantiser.setDegrees(degrees, n);
                }
                targets = &midiQuantiser;
            }
            else if (midiMode == MidiOnly)
            {
                targets = &noNotes;
            }
        }
        decide(p, transpose);
    }
    if (midi != nullptr && midiMode == MidiOff)
        midi->at(point * stride);
}

bool NoteChooser::meanOf(int64_t from, int64_t to, float& mean) const
{
    double sum = 0.0;
    int64_t n = 0;
    // The stored part from the running sums, the look-ahead point by point.
    const int64_t storedTo = std::min(to, newestStored);
    if (storedTo >= from)
    {
        const int64_t first = std::max(from, sumsFrom);
        if (first <= storedTo)
        {
            const size_t mask = history.size() - 1;
            sum = sums[size_t(storedTo) & mask];
            n = counts[size_t(storedTo) & mask];
            if (first > sumsFrom)
            {
                sum -= sums[size_t(first - 1) & mask];
                n -= counts[size_t(first - 1) & mask];
            }
        }
    }
    for (int64_t p = std::max(from, newestStored + 1); p <= to; ++p)
    {
        const float note = pitchAt(p);
        if (isVoiced(note))
        {
            sum += double(note);
            ++n;
        }
    }
    if (n <= 0)
        return false;
    mean = float(sum / double(n));
    return true;
}

bool NoteChooser::statistics(int64_t from, int64_t to, float& mean, float& halfRange) const
{
    double sum = 0.0;
    int64_t n = 0;
    float lo = 0.0f;
    float hi = 0.0f;
    for (int64_t p = from; p <= to; ++p)
    {
        const float note = pitchAt(p);
        if (!isVoiced(note))
            continue;
        if (n == 0)
            lo = hi = note;
        lo = std::min(lo, note);
        hi = std::max(hi, note);
        sum += double(note);
        ++n;
    }
    if (n == 0)
        return false;
    mean = float(sum / double(n));
    halfRange = 0.5f * (hi - lo);
    return true;
}

double NoteChooser::allowance(int64_t point, float boundary, float transpose) const
{
    // A swing of depth `reach` around a centre `distance` from the boundary
    // spends acos(distance / reach) / (pi f) of each cycle beyond it. The
    // centre is the note's as measured on it, or, on a note just chosen, the
    // note itself, with room for any vibrato.
    float reach = std::max(depthAllowance * depth + depthExtra, leastReach);
    float from = held;
    if (steadyKnown)
        from = steadyCentre + transpose;
    else if (point - vibratoSeen <= vibratoMemoryPoints)
        reach = std::max(reach, freshReach);
    const float distance = std::fabs(boundary - from);
    double seconds = confirmation;
    if (distance < reach)
        seconds += std::acos(double(distance / reach)) / (pi * slowestVibrato);
    return seconds;
}

NoteChooser::Sine NoteChooser::fit(int64_t from, int64_t to, double hz, int64_t least) const
{
    Sine result;
    int64_t n = 0;
    double mean = 0.0;
    from = std::max(from, to - int64_t(gathered.size()) + 1);
    for (int64_t p = from; p <= to; ++p)
    {
        const float note = pitchAt(p);
        gathered[size_t(p - from)] = note;
        if (isVoiced(note))
        {
            mean += double(note);
            ++n;
        }
    }
    if (n < std::max<int64_t>(least, 4))
        return result;
    mean /= double(n);

    // Least squares of centre + a cos + b sin at each rate; the rate that
    // leaves the least wins.
    double best = INFINITY;
    const double lowest = hz > 0.0 ? hz : 4.0;
    const double highest = hz > 0.0 ? hz : 8.0;
    for (double f = lowest; f <= highest + 1e-9; f += 0.25)
    {
        const double omega = 2.0 * pi * f * double(stride) / rate;
        double s11 = 0, s12 = 0, s13 = 0, s22 = 0, s23 = 0, s33 = 0, y1 = 0, y2 = 0, y3 = 0, yy = 0;
        // cos and sin of omega (p - to), turned on by one step per point.
        const double stepC = std::cos(omega);
        const double stepS = std::sin(omega);
        double c = std::cos(omega * double(from - to));
        double s = std::sin(omega * double(from - to));
        for (int64_t p = from; p <= to; ++p)
        {
            const double turnedC = c * stepC - s * stepS;
            const double turnedS = s * stepC + c * stepS;
            const double pointC = c;
            const double pointS = s;
            c = turnedC;
            s = turnedS;
            const float note = gathered[size_t(p - from)];
            if (!isVoiced(note))
                continue;
            const double y = double(note) - mean;
            s11 += 1.0;
            s12 += pointC;
            s13 += pointS;
            s22 += pointC * pointC;
            s23 += pointC * pointS;
            s33 += pointS * pointS;
            y1 += y;
            y2 += y * pointC;
            y3 += y * pointS;
            yy += y * y;
        }
        // The 3 x 3 normal equations, by Cramer's rule.
        const double det = s11 * (s22 * s33 - s23 * s23) - s12 * (s12 * s33 - s23 * s13) + s13 * (s12 * s23 - s22 * s13);
        if (!(std::fabs(det) > 1e-9))
            continue;
        const double k0 = (y1 * (s22 * s33 - s23 * s23) - s12 * (y2 * s33 - s23 * y3) + s13 * (y2 * s23 - s22 * y3)) / det;
        const double k1 = (s11 * (y2 * s33 - s23 * y3) - y1 * (s12 * s33 - s23 * s13) + s13 * (s12 * y3 - y2 * s13)) / det;
        const double k2 = (s11 * (s22 * y3 - y2 * s23) - s12 * (s12 * y3 - y2 * s13) + y1 * (s12 * s23 - s22 * s13)) / det;
        const double left = yy - (k0 * y1 + k1 * y2 + k2 * y3);
        if (left < best)
        {
            best = left;
            result.hz = f;
            result.origin = to;
            result.omega = omega;
            result.centre = float(mean + k0);
            result.cosine = float(k1);
            result.sine = float(k2);
        }
    }
    if (!std::isfinite(best))
        return result;
    result.depth = std::hypot(result.cosine, result.sine);
    // Only a vibrato the sine describes well, and no deeper than a singer's,
    // is believed: the ups and downs of speech are rarely that regular.
    const float misfit = float(std::sqrt(std::max(best, 0.0) / double(n)));
    result.known = result.depth >= 0.1f && result.depth <= 1.2f && misfit < 0.25f * result.depth + 0.03f;
    return result;
}

bool NoteChooser::centreOf(int64_t from, int64_t to, int64_t least, int64_t whole, float& estimate) const
{
    float mean = 0.0f;
    float half = 0.0f;
    if (!statistics(from, to, mean, half))
        return false;
    estimate = mean;
    if (half < 0.1f || to - from + 1 >= whole)
        return true; // no vibrato to speak of, or a whole cycle of it: the mean is as good
    const Sine s = fit(from, to, vibratoHz, least);
    if (!s.known)
        return false;
    estimate = std::clamp(s.centre, mean - half, mean + half);
    return true;
}

bool NoteChooser::leftVibrato(int64_t newest, int out) const
{
    if (!vibrato.known || double(newest - vibrato.origin) * vibrato.omega > 3.0 * pi)
        return false; // no sine, or further ahead than it can be trusted
    const float departure = stepDeparture + stepDepartureShare * vibrato.depth;
    for (int64_t p = newest - confirmationPoints + 1; p <= newest; ++p)
    {
        const float note = pitchAt(p);
        if (!isVoiced(note) || float(out) * (note - vibrato.at(p)) < departure)
            return false;
    }
    return true;
}

void NoteChooser::choose(float note, int64_t point)
{
    held = note;
    noteStart = point;
    landedAt = point + landingPoints;
    steadyKnown = false;
    confirmed = false;
    looked = false;
    ++noteId;
}

void NoteChooser::hold(int64_t point, int64_t newest, float transpose)
{
    // A note that is no longer one to go to (the scale, the key, the notes
    // switched on or the transposition changed): the nearest that is.
    const std::optional<float> allowed = isVoiced(held) ? targets->nearest(held) : std::nullopt;
    if (!allowed || *allowed != held)
    {
        choose(*targets->nearest(centre + transpose), point);
        confirmed = true;
        return;
    }
    const float above = targets->nextAbove(held).value_or(INFINITY);
    const float below = targets->nextBelow(held).value_or(-INFINITY);
    const float up = 0.5f * (held + above);
    const float down = 0.5f * (held + below);

    // The note meant, once the voice has landed on it: the one nearest to
    // its centre, whichever side the voice came from. A first look as soon
    // as the singer's vibrato can be fitted, the last when a whole window
    // of the note has been heard. Relabelling the note does not restart it.
    const int64_t landingLeast = std::llround(landingCycles * rate / (vibratoHz * double(stride)));
    const int64_t whole = (windowPoints * 9) / 10;
    const int64_t heard = newest - landedAt + 1;
    if (!confirmed && (heard >= whole || (!looked && heard >= landingLeast)))
    {
        float estimate = 0.0f;
        if (centreOf(std::max(landedAt, newest - windowPoints + 1), newest, landingLeast, whole, estimate))
        {
            looked = true;
            confirmed = heard >= whole;
            const float meant = *targets->nearest(estimate + transpose);
            if (meant != held)
            {
                held = meant;
                ++noteId;
            }
            return;
        }
    }

    // The pitch beyond a midpoint: since when, back from the newest point
    // heard, and has that begun by the time decided?
    auto side = [&](float note) {
        if (!isVoiced(note))
            return 0;
        const float y = note + transpose;
        return y > up + pitchMargin ? 1 : (y < down - pitchMargin ? -1 : 0);
    };
    const int out = side(pitchAt(newest));
    if (out != 0)
    {
        int64_t start = newest;
        const int64_t limit = std::max(noteStart, newest - 2 * windowPoints);
        while (start - 1 >= limit && side(pitchAt(start - 1)) == out)
            --start;
        if (start != excursionStart)
        {
            // A new excursion: what did the vibrato look like before it?
            excursionStart = start;
            vibrato = fit(std::max(landedAt, start - windowPoints), start - 1, 0.0, (windowPoints * 9) / 10);
            if (vibrato.known)
            {
                vibratoHz = vibrato.hz;
                vibratoSeen = point;
                depth = std::max(depth, vibrato.depth);
            }
        }
        if (start <= point)
        {
            const float boundary = out > 0 ? up + pitchMargin : down - pitchMargin;
            const double lasted = double(newest - start + 1) * double(stride) / rate;
            if (lasted >= allowance(point, boundary, transpose) || leftVibrato(newest, out))
                choose(*targets->nearest(pitchAt(point) + transpose), point);
        }
        return;
    }

    // Nothing beyond: the vibrato and the centre as they are now, measured
    // after the step to this note landed and where the start of the next
    // step cannot be yet.
    const int64_t end = newest - steadyLagPoints;
    const int64_t begin = std::max(landedAt, end - windowPoints + 1);
    float mean = 0.0f;
    float half = 0.0f;
    // Every few points is often enough for the vibrato's depth.
    if (end - begin + 1 >= windowPoints / 2 && (point % steadyEvery == 0 || !steadyKnown) &&
        statistics(begin, end, mean, half))
    {
        steadyCentre = mean;
        steadyKnown = true;
        // The vibrato: a sine fitted to the pitch. What swings like one
        // sets the depth; a glide or the ups and downs of speech do not.
        if (end - begin + 1 >= (windowPoints * 9) / 10)
        {
            const Sine s = fit(begin, end, 0.0, (windowPoints * 9) / 10);
            if (s.known)
            {
                depth = std::max(depth, s.depth);
                vibratoHz = s.hz;
                vibratoSeen = point;
            }
        }
    }
    // The centre has moved on to another note.
    const float x = centre + transpose;
    if (confirmed && newest - noteStart + 1 >= (windowPoints * 3) / 4 && (x > up + centreMargin || x < down - centreMargin))
        choose(*targets->nearest(x), point);
}

void NoteChooser::decide(int64_t point, float transpose)
{
    const float pitch = pitchAt(point);
    const bool voiced = isVoiced(pitch);
    if (voiced)
        lastVoiced = point;
    if (phase != Phase::Silent && !voiced && point - lastVoiced > gapPoints)
    {
        phase = Phase::Silent;
        held = Units::noPitch;
        centre = Units::noPitch;
    }
    if (phase == Phase::Silent && voiced)
    {
        phase = Phase::Settling;
        phraseStart = point;
        ++phraseId;
        choose(Units::noPitch, point);
    }

    Decision& d = decisions[size_t(point) & (decisions.size() - 1)];
    d.point = point;
    d.choice = Choice();
    d.choice.voiced = voiced;
    newestDecided = point;
    if (phase == Phase::Silent)
        return;

    depth *= depthFade;
    const int64_t newest = point + aheadCount;
    float mean = 0.0f;
    float half = 0.0f;
    if (meanOf(std::max(noteStart, newest - windowPoints + 1), newest, mean))
        centre = mean;

    if (!isVoiced(centre) || !targets->hasNotes())
    {
        held = Units::noPitch;
    }
    else if (phase == Phase::Settling)
    {
        // The note nearest to what has been heard of the phrase so far.
        float estimate = centre;
        const int64_t least = std::llround(phraseCycles * rate / (vibratoHz * double(stride)));
        if (newest - phraseStart + 1 >= least)
            centreOf(phraseStart, newest, least, windowPoints, estimate);
        const float target = *targets->nearest(estimate + transpose);
        if (target != held)
        {
            choose(target, point);
            noteStart = phraseStart;
        }
        if (newest - phraseStart + 1 >= windowPoints)
        {
            phase = Phase::Holding;
            landedAt = phraseStart;
            statistics(phraseStart, newest, mean, half);
            const Sine sung = fit(phraseStart, newest, 0.0, (windowPoints * 9) / 10);
            if (sung.known)
            {
                depth = std::max(depth, sung.depth);
                vibratoHz = sung.hz;
                vibratoSeen = point;
            }
            steadyCentre = mean;
            steadyKnown = true;
            confirmed = true;
        }
    }
    else
    {
        hold(point, newest, transpose);
        // A new note's centre starts afresh.
        if (noteStart == point && meanOf(point, newest, mean))
            centre = mean;
    }

    d.choice.note = held;
    d.choice.centre = centre;
    d.choice.since = double(noteStart * stride);
    d.choice.id = noteId;
    d.choice.phrase = phraseId;
    d.choice.bend = bend;
}

NoteChooser::Choice NoteChooser::at(double inputTime) const
{
    if (newestDecided < 0 || decisions.empty())
        return Choice();
    int64_t point = std::llround(inputTime / double(stride));
    const int64_t oldest = newestDecided - int64_t(decisions.size()) + 1;
    point = std::clamp(point, std::max<int64_t>(oldest, 0), newestDecided);
    const Decision& d = decisions[size_t(point) & (decisions.size() - 1)];
    return d.point == point ? d.choice : Choice();
}
} // namespace tonra
