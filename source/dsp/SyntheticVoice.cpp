/*
 * Turns a list of pitch segments into a sung vowel and reports the true pitch at any moment. The
 * builder methods append segments through add, and segmentAt, noteAt and frequencyAt map a time to
 * its segment and note by scanning the list from the start. render works in passes over the whole
 * length: a glottal flow built sample by sample from a phase that advances by the instantaneous
 * frequency, its first difference fed to parallel formant resonators, and a peak normalisation to
 * level, with deterministic noise added before scaling when breath is set. Every sample rescans
 * the segments, so render's cost grows with length times segment count.
 */
#include "dsp/SyntheticVoice.h"

#include "parameters/Units.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace
{
constexpr double pi = 3.14159265358979323846;

struct Formant
{
    double frequency;
    double bandwidth;
    double gain;
};

// Typical adult formants (Hz) of five vowels, with bandwidths and relative
// levels; three resonators are enough to make the spectrum voice-like.
const Formant* formantsOf(SyntheticVoice::Vowel v)
{
    static const Formant a[3] = { { 730, 90, 1.0 }, { 1090, 110, 0.5 }, { 2440, 170, 0.25 } };
    static const Formant e[3] = { { 530, 80, 1.0 }, { 1840, 120, 0.4 }, { 2480, 170, 0.25 } };
    static const Formant i[3] = { { 270, 60, 1.0 }, { 2290, 120, 0.3 }, { 3010, 200, 0.2 } };
    static const Formant o[3] = { { 570, 80, 1.0 }, { 840, 100, 0.6 }, { 2410, 170, 0.2 } };
    static const Formant u[3] = { { 300, 60, 1.0 }, { 870, 90, 0.4 }, { 2240, 170, 0.15 } };
    switch (v)
    {
        case SyntheticVoice::Vowel::E: return e;
        case SyntheticVoice::Vowel::I: return i;
        case SyntheticVoice::Vowel::O: return o;
        case SyntheticVoice::Vowel::U: return u;
        default: return a;
    }
}

// Rosenberg-style glottal flow over one period, phase in [0, 1): a raised
// cosine opening over 40 % of the period, a quarter-cosine closing over 16 %,
// then closed.
double glottalFlow(double phase)
{
    constexpr double opening = 0.40;
    constexpr double closing = 0.16;
    // The two pieces meet without a jump: at phase 0.40 the opening reaches 1 and the closing
    // starts at cos(0) = 1, falling to 0 at phase 0.56.
    if (phase < opening)
        return 0.5 * (1.0 - std::cos(pi * phase / opening));
    if (phase < opening + closing)
        return std::cos(0.5 * pi * (phase - opening) / closing);
    return 0.0;
}

// Two-pole resonator with unity gain at its centre frequency.
struct Resonator
{
    Resonator(double frequency, double bandwidth, double rate)
    {
        // Pole radius: a wider bandwidth pulls it further inside the unit circle, e.g. 90 Hz at 48
        // kHz gives about 0.9941.
        const double r = std::exp(-pi * bandwidth / rate);
        const double w = 2.0 * pi * frequency / rate;
        a1 = 2.0 * r * std::cos(w);
        a2 = -r * r;
        // |1 - a1 z^-1 - a2 z^-2| at z = e^{iw}
        const double re = 1.0 - a1 * std::cos(w) - a2 * std::cos(2.0 * w);
        const double im = a1 * std::sin(w) + a2 * std::sin(2.0 * w);
        // The input gain is the denominator's magnitude at the centre frequency, so the response
        // there is b0 / |D| = 1.
        b0 = std::sqrt(re * re + im * im);
    }
    double tick(double x)
    {
        // y1 and y2 are this resonator's own history, so each formant needs its own instance,
        // ticked once per sample.
        const double y = b0 * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
    double a1 = 0.0, a2 = 0.0, b0 = 1.0, y1 = 0.0, y2 = 0.0;
};
} // namespace

SyntheticVoice& SyntheticVoice::add(const Segment& segment)
{
    segments.push_back(segment);
    return *this;
}

SyntheticVoice& SyntheticVoice::sustain(double note, double seconds)
{
    return add({ seconds, note, note, 0.0, 0.0, true });
}

SyntheticVoice& SyntheticVoice::glide(double fromNote, double toNote, double seconds)
{
    return add({ seconds, fromNote, toNote, 0.0, 0.0, true });
}

SyntheticVoice& SyntheticVoice::vibrato(double note, double depthSemitones, double rateHz, double seconds)
{
    return add({ seconds, note, note, depthSemitones, rateHz, true });
}

SyntheticVoice& SyntheticVoice::silence(double seconds)
{
    return add({ seconds, noPitch, noPitch, 0.0, 0.0, false });
}

SyntheticVoice& SyntheticVoice::curve(std::function<double(double)> note, double seconds)
{
    // noteAt reads the contour instead, but the end notes are filled by sampling it at 0 and
    // seconds.
    Segment s { seconds, note(0.0), note(seconds), 0.0, 0.0, true };
    s.contour = std::move(note);
    return add(s);
}

double SyntheticVoice::duration() const
{
    double d = 0.0;
    for (const auto& s : segments)
        d += s.seconds;
    return d;
}

const SyntheticVoice::Segment* SyntheticVoice::segmentAt(double t, double* segmentStart) const
{
    double start = 0.0;
    for (const auto& s : segments)
    {
        // Half-open intervals: a time exactly at the total duration finds nothing, and a
        // zero-length segment is never returned.
        if (t >= start && t < start + s.seconds)
        {
            if (segmentStart != nullptr)
                *segmentStart = start;
            return &s;
        }
        start += s.seconds;
    }
    return nullptr;
}

double SyntheticVoice::noteAt(double t) const
{
    double start = 0.0;
    const Segment* s = segmentAt(t, &start);
    if (s == nullptr || !s->voiced)
        return noPitch;
    const double local = t - start;
    if (s->contour)
        return s->contour(local);
    // Guards a zero-length segment from a division by zero.
    const double x = s->seconds > 0.0 ? local / s->seconds : 0.0;
    double note = s->startNote + (s->endNote - s->startNote) * x;
    if (s->vibratoDepth != 0.0)
        note += s->vibratoDepth * std::sin(2.0 * pi * s->vibratoRate * local);
    return note;
}

double SyntheticVoice::frequencyAt(double t) const
{
    const double note = noteAt(t);
    return note <= noPitch ? 0.0 : Units::noteToHz(note);
}

std::vector<float> SyntheticVoice::render(double sampleRate) const
{
    // Rounded to whole samples, e.g. 1.25 s at 48000 Hz gives 60000.
    const size_t length = size_t(std::llround(duration() * sampleRate));
    std::vector<double> flow(length, 0.0);

    // Glottal flow with a short fade where a voiced stretch starts and
    // stops, so that notes start and stop without clicks; consecutive voiced
    // segments join without one.
    const double fade = 0.010;
    double phase = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double t = double(n) / sampleRate;
        double start = 0.0;
        const Segment* s = segmentAt(t, &start);
        if (s == nullptr || !s->voiced)
        {
            // Resetting here makes every voiced stretch begin at the opening of a pulse.
            phase = 0.0;
            continue;
        }
        // segmentAt returns a pointer into segments, so the difference is the segment's index.
        const size_t i = size_t(s - segments.data());
        const bool joinsPrevious = i > 0 && segments[i - 1].voiced;
        const bool joinsNext = i + 1 < segments.size() && segments[i + 1].voiced;
        const double local = t - start;
        double envelope = 1.0;
        // At 5 ms into a stretch the envelope is 0.5; in a segment shorter than 20 ms both fades
        // apply and the lower wins.
        if (local < fade && !joinsPrevious)
            envelope = local / fade;
        if (s->seconds - local < fade && !joinsNext)
            envelope = std::min(envelope, (s->seconds - local) / fade);
        flow[n] = envelope * glottalFlow(phase);
        // The phase advances after the sample is taken and is wrapped to [0, 1).
        phase += frequencyAt(t) / sampleRate;
        phase -= std::floor(phase);
    }

    // The radiated sound is close to the derivative of the flow; the vocal
    // tract adds its resonances in parallel.
    const Formant* formants = formantsOf(vowel);
    // Formants are listed in ascending frequency, so only the top ones can be dropped and tract[f]
    // still pairs with formants[f] below.
    std::vector<Resonator> tract;
    for (int f = 0; f < 3; ++f)
        if (formants[f].frequency < 0.45 * sampleRate)
            tract.emplace_back(formants[f].frequency, formants[f].bandwidth, sampleRate);

    std::vector<float> out(length, 0.0f);
    double previous = 0.0;
    double peak = 0.0;
    std::vector<double> mixed(length, 0.0);
    for (size_t n = 0; n < length; ++n)
    {
        // A first difference stands in for the derivative; previous starts at 0, so the first
        // sample is the flow itself.
        const double excitation = flow[n] - previous;
        previous = flow[n];
        double y = 0.0;
        for (size_t f = 0; f < tract.size(); ++f)
            y += formants[f].gain * tract[f].tick(excitation);
        mixed[n] = y;
        peak = std::max(peak, std::fabs(y));
    }
    // The scale comes from the resonator peak alone; a phrase with no voiced sample scales
    // everything, noise included, to 0.
    const double scale = peak > 0.0 ? level / peak : 0.0;
    if (breath > 0.0)
    {
        // White noise (a fixed linear congruential sequence, uniform) at the
        // voice's RMS over its voiced samples, lowered by `breath` decibels.
        double sum = 0.0;
        size_t voicedSamples = 0;
        for (size_t n = 0; n < length; ++n)
            if (flow[n] != 0.0 || (n > 0 && flow[n - 1] != 0.0))
            {
                sum += mixed[n] * mixed[n];
                ++voicedSamples;
            }
        const double rms = voicedSamples > 0 ? std::sqrt(sum / double(voicedSamples)) : 0.0;
        const double noiseRms = rms * Units::dbToGain(-breath);
        const double amplitude = noiseRms * std::sqrt(3.0); // uniform in [-a, a] has RMS a / sqrt(3)
        // A fixed seed gives the same noise on every render.
        uint32_t state = 0x2545F491u;
        for (size_t n = 0; n < length; ++n)
        {
            // Unsigned arithmetic wraps modulo 2^32.
            state = state * 1664525u + 1013904223u;
            // Maps the 32-bit state to [-1, 1).
            const double u = double(state) / 4294967296.0 * 2.0 - 1.0;
            mixed[n] += amplitude * u;
        }
    }
    for (size_t n = 0; n < length; ++n)
        out[n] = float(mixed[n] * scale);
    return out;
}
} // namespace tonra
