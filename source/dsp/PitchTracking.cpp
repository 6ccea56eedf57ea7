#include "dsp/PitchTracking.h"

#include "dsp/SignalProcessing.h"
#include "parameters/Units.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tonra
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float piF = 3.14159265358979f;

// The peaks looked for up to this frequency: all of the spectrum.
constexpr float topFrequency = 1000000.0f;
// A peak's two neighbours two bins away leak this share of their power
// into it through the sine window; a bin must stand above that.
constexpr float neighbourLeakage = 0.6f;
// Peaks weaker than this share of the frame's power are noise.
constexpr double weakestPeak = 1e-10;
// Histogram votes of the j-th subharmonic weigh harmonicWeighting /
// (harmonicWeighting + j), each peak's vote its amplitude to this power.
constexpr float harmonicWeighting = 6.0f;
constexpr float loudnessPower = 0.5f;
// Decibels of an amplitude, with 1 as 100 dB: 20 / ln 10.
constexpr float decibelsPerNeper = 4.3429448190326045f;
// The histogram's steps: 48 per octave, 48 / ln 2 per unit of ln(frequency),
// and back.
constexpr float stepsPerNeper = 69.24936196267028f;
constexpr float nepersPerStep = 0.01444056626166552f;
// The fullest step must hold this share of all the votes to be a pitch.
constexpr float winningShare = 0.4f;
// A peak counts as harmonic m of the pitch within this share of m.
constexpr float harmonicTolerance = 0.015f;

// sin(theta)/theta with the value near 0 taken as 1; v is sin(theta) or a
// related value supplied by the caller.
inline float sx(float theta, float v)
{
    return (theta > -0.003f && theta < 0.003f) ? 1.0f : v / theta;
}

// 48 steps per octave times ln(j + 1), the histogram offset of the j-th
// subharmonic.
const std::array<float, 16> subharmonicSteps = [] {
    std::array<float, 16> steps {};
    for (int j = 0; j < 16; ++j)
        steps[size_t(j)] = stepsPerNeper * std::log(float(j + 1));
    return steps;
}();

inline bool finitePositive(float x)
{
    return std::isfinite(x) && x > 0.0f;
}
} // namespace

PitchTracking::PitchTracking() : maskWork(0), work2(0), work3(0), spectrum(0), reStore(0), imStore(0), powers(0), mask(0), weights(0)
{
    prepare(Buffer<float>::defaultSize);
}

unsigned long PitchTracking::analysisLengthFor(double rate)
{
    const double span = std::trunc(double(0.05f) * rate);
    if (!(span >= 1.0))
        return 1;
    return 1ul << (unsigned long) std::floor(std::log2(span));
}

void PitchTracking::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    prepare(std::max<unsigned long>(Buffer<float>::defaultSize, analysisLengthFor(rate)));
}

void PitchTracking::prepare(unsigned long n)
{
    if (n <= capacity)
        return;
    capacity = n;
    maskWork.resize(n);
    work2.resize(n);
    // The mask's fall-off around a peak, 1 / (1 + d^4) for d from -n to n,
    // is the same for every peak: a table turns a division per bin and peak
    // into a multiplication.
    work3.resize(2 * n + 1);
    for (uint64_t k = 0; k <= 2 * n; ++k)
    {
        const double d = double(k) - double(n);
        work3[k] = float(1.0 / (1.0 + d * d * d * d));
    }
    spectrum.resize(2 * n);
    reStore.resize(n + lowGuard + highGuard);
    imStore.resize(n + lowGuard + highGuard);
    powers.resize(n + 2);
    mask.resize(n);
    candidateBin.assign(n, 0);
    candidateExcess.assign(n, 0.0f);
    groupTop.assign(n / groupSize + 2, 0.0f);
    groupStamp.assign(n / groupSize + 2, 0);
    weights.resize(48 * (uint64_t(std::log2(double(n))) + 1));
    fft.ooura_init(int(2 * n));
}

void PitchTracking::process(float* buffer, unsigned long npts, ProcessBlockParameters)
{
    analyse(buffer, npts);
}

float PitchTracking::analyse(const float* buffer, unsigned long npts)
{
    float f = 0.0f;
    if (npts >= 32 && npts <= capacity)
    {
        float power = 0.0f;
        peakCount = getRawPeaks(int(npts), buffer, maxPeaks, peaks.data(), &power, topFrequency, float(sampleRate));
        f = sigmund_getpitch(peakCount, peaks.data(), int(npts), float(sampleRate), harmonicWeighting, loudnessPower);
    }
    else
    {
        peakCount = 0;
    }
    pitch = Units::frequencyToNote(f);
    return pitch;
}

int PitchTracking::getRawPeaks(int n, const float* samples, int maxCount, peak* list, float* power, float maxFreq,
                               float rate)
{
    const float fperbin = float(0.5 * double(rate) * (1.0 / double(n)));
    int maxbin = n - 4;
    const double limit = std::trunc(double(maxFreq) / double(fperbin));
    if (limit < double(maxbin))
        maxbin = int(limit);

    float* data = spectrum.data;
    std::copy(samples, samples + n, data);
    std::fill(data + n, data + 2 * n, 0.0f);
    if (!fft.mayer_realfft(2 * n, data))
        return 0;

    // re and im may be indexed from -lowGuard up to n + highGuard - 1.
    float* re = reStore.data + lowGuard;
    float* im = imStore.data + lowGuard;
    for (int k = 0; k < n; ++k)
        re[k] = data[k];
    for (int k = 1; k <= n - 2; ++k)
        im[k] = data[2 * n - k];
    im[0] = 0.0f;
    im[n - 1] = 0.0f;
    for (int k = 1; k <= lowGuard; ++k)
    {
        re[-k] = re[k];
        im[-k] = -im[k];
    }
    std::fill(re + n, re + n + highGuard, 0.0f);
    std::fill(im + n, im + n + highGuard, 0.0f);
    SignalProcessing::clear(mask.data, (unsigned long) n);

    float* pw = powers.data;
    float total = 0.0f;
    for (int k = 0; k < maxbin; ++k)
    {
        const float x1 = re[k + 1] - re[k - 1];
        const float x2 = im[k + 1] - im[k - 1];
        pw[k] = x1 * x1 + x2 * x2;
    }
    for (int k = 2; k < maxbin; ++k)
        total += pw[k];
    pw[maxbin] = 0.0f;
    pw[maxbin + 1] = 0.0f;
    *power = 0.5f * total / (float(n) * float(n));

    // Peak picking: the excess of each bin over its mask and over its
    // neighbours' leakage; the first of the largest is the next peak, which
    // then raises the mask around itself. Only a bin above its neighbours'
    // leakage can ever have an excess (the mask is never negative), and a
    // rising mask only ever lowers an excess. So the search keeps just those
    // bins, in groups with the largest excess each had when last brought up
    // to date, and brings a group up to date only when it might hold the
    // largest. The same peaks, in the same order, as a pass over the whole
    // spectrum for every peak, at a fraction of the work.
    int found = 0;
    float* maskBins = mask.data;
    auto excessOf = [&](int b) {
        return std::max(0.0f, pw[b] - std::max(maskBins[b], neighbourLeakage * (pw[b - 2] + pw[b + 2])));
    };
    int candidateCount = 0;
    for (int b = 2; b < maxbin; ++b)
        if (pw[b] > neighbourLeakage * (pw[b - 2] + pw[b + 2]))
            candidateBin[size_t(candidateCount++)] = b;
    const int groups = (candidateCount + groupSize - 1) / groupSize;
    auto refresh = [&](int group) {
        const int from = group * groupSize;
        const int to = std::min(from + groupSize, candidateCount);
        for (int k = groupStamp[size_t(group)]; k < found; ++k)
        {
            const Remask& r = remasks[size_t(k)];
            for (int c = from; c < to; ++c)
            {
                const int b = candidateBin[size_t(c)];
                if (b < r.lo || b >= r.hi)
                    continue;
                const float m = (b >= r.best - 1 && b <= r.best + 1) ? 2.0f * r.power
                                                                     : work3.data[long(capacity) + b - r.best] * r.power;
                maskBins[b] = std::max(maskBins[b], m);
            }
        }
        float top = 0.0f;
        for (int c = from; c < to; ++c)
        {
            const float e = excessOf(candidateBin[size_t(c)]);
            candidateExcess[size_t(c)] = e;
            top = std::max(top, e);
        }
        groupTop[size_t(group)] = top;
        groupStamp[size_t(group)] = found;
    };
    for (int group = 0; group < groups; ++group)
    {
        groupStamp[size_t(group)] = 0;
        refresh(group);
    }

    while (found < maxCount)
    {
        int best = -1;
        while (groups > 0)
        {
            int at = 0;
            for (int group = 1; group < groups; ++group)
                if (groupTop[size_t(group)] > groupTop[size_t(at)])
                    at = group;
            if (groupStamp[size_t(at)] != found)
            {
                refresh(at); // a stale group's top is only an upper bound
                continue;
            }
            const float top = groupTop[size_t(at)];
            for (int c = at * groupSize; top > 0.0f && c < std::min((at + 1) * groupSize, candidateCount); ++c)
                if (candidateExcess[size_t(c)] == top)
                {
                    best = candidateBin[size_t(c)];
                    break;
                }
            break;
        }
        if (!(total > 0.0f) || best < 0 || double(pw[best]) < weakestPeak * double(total))
            break;

        // The mask rises within 50 bins below the peak and up to the top of
        // the spectrum, by the peak's power over 1 + d^4, and to twice it on
        // the peak and its neighbours.
        remasks[size_t(found)] = Remask { best, pw[best], best >= 53 ? best - 50 : 2, std::min(std::max(maxbin, best + 50), n) };

        const float wr = re[best + 1] - re[best - 1];
        const float wi = im[best + 1] - im[best - 1];
        const float windpower = wr * wr + wi * wi;
        float detune = ((re[best + 1] * re[best + 1] - re[best - 1] * re[best - 1]) +
                        (im[best + 1] * im[best + 1] - im[best - 1] * im[best - 1])) /
                       (2.0f * windpower);
        detune = std::clamp(detune, -0.5f, 0.5f);
        const float pd = float(double(detune) * pi);
        const float s = std::sin(pd);
        const float c = std::cos(pd);
        const float window = sx(pd + 0.5f * piF, c) + sx(pd - 0.5f * piF, -c);
        const float ampCorrect = 1.0f / window;

        peak& p = list[found];
        p.freq = (float(best) + 2.0f * detune) * fperbin;
        p.amp = std::sqrt(windpower) * ampCorrect / float(n);
        p.ampReal = (wr * c - wi * s) * ampCorrect / float(n);
        p.ampImag = (wr * s + wi * c) * ampCorrect / float(n);
        ++found;
    }

    sigmund_tweak(n, re, im, found, list, fperbin);
    sigmund_tweak(n, re, im, found, list, fperbin);

    for (int i = 0; i < found; ++i)
    {
        peak& p = list[i];
        p.pit = Units::frequencyToNote(p.freq);
        p.db = p.amp > 0.0f ? std::max(0.0f, 100.0f + decibelsPerNeper * std::log(p.amp)) : 0.0f;
    }
    return found;
}

void PitchTracking::sigmund_tweak(int n, const float* re, const float* im, int count, peak* list, float fperbin)
{
    if (count < 1)
        return;
    const float binperf = 1.0f / fperbin;
    const float phaseperbin = (float(n) - 0.5f) / float(n);
    const float oneovern = 1.0f / float(n);

    // Ascending frequency, earlier entries first among equals.
    std::array<int, maxPeaks> order {};
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Insertion sort: stable, and unlike the library's stable sort it never
    // asks for a temporary buffer.
    for (int i = 1; i < count; ++i)
    {
        const int moving = order[size_t(i)];
        int j = i;
        for (; j > 0 && list[moving].freq < list[order[size_t(j - 1)]].freq; --j)
            order[size_t(j)] = order[size_t(j - 1)];
        order[size_t(j)] = moving;
    }

    peak mirror = list[order[0]];
    mirror.freq = -mirror.freq;
    mirror.ampImag = -mirror.ampImag;

    for (int pos = 0; pos < count; ++pos)
    {
        peak& p = list[order[size_t(pos)]];
        if (!std::isfinite(p.freq))
            continue;
        const double centre = double(p.freq * binperf) + 0.5;
        if (centre < 0.0 || centre > double(n + 1))
            continue; // outside the spectrum the arrays hold
        const int cbin = int(std::trunc(centre));

        float a[3];
        float b[3];
        for (int k = 0; k < 3; ++k)
        {
            a[k] = re[cbin + 2 * k - 2];
            b[k] = im[cbin + 2 * k - 2];
        }

        const peak* neighbours[2] = { pos == 0 ? &mirror : &list[order[size_t(pos - 1)]],
                                      pos + 1 < count ? &list[order[size_t(pos + 1)]] : nullptr };
        for (const peak* q : neighbours)
        {
            if (q == nullptr)
                continue;
            const float nr = float(n) * q->ampReal;
            const float ni = float(n) * q->ampImag;
            // The three bins' angles go through the vector sine and cosine
            // together.
            float fd[3];
            float scaled[3];
            float sinFd[3];
            float cosScaled[3];
            float sinScaled[3];
            for (int k = 0; k < 3; ++k)
            {
                fd[k] = 0.5f * piF * (float(cbin + 2 * k - 2) - binperf * q->freq);
                scaled[k] = fd[k] * phaseperbin;
            }
            SignalProcessing::sin(fd, sinFd, 3);
            SignalProcessing::cos(scaled, cosScaled, 3);
            SignalProcessing::sin(scaled, sinScaled, 3);
            for (int k = 0; k < 3; ++k)
            {
                const float sxv = (fd[k] > -0.003f && fd[k] < 0.003f) ? 1.0f : sinFd[k] / fd[k];
                a[k] -= sxv * (cosScaled[k] * nr - sinScaled[k] * ni);
                b[k] -= sxv * (sinScaled[k] * nr + cosScaled[k] * ni);
            }
        }

        const float wr = 0.5f * a[1] - 0.25f * (a[0] + a[2]);
        const float wi = 0.5f * b[1] - 0.25f * (b[0] + b[2]);
        const float windpower = wr * wr + wi * wi;
        float detune = ((a[1] - (a[0] + a[2]) * 0.5f) * (a[0] - a[2]) * 0.5f +
                        (b[1] - (b[0] + b[2]) * 0.5f) * (b[0] - b[2]) * 0.5f) /
                       (4.0f * windpower);
        detune = std::clamp(detune, -0.5f, 0.5f);
        const float pd = piF * detune;
        const float s = std::sin(pd);
        const float c = std::cos(pd);
        const float window = 0.5f * sx(pd, s) - 0.25f * (sx(pd + piF, s) + sx(pd - piF, s));
        const float ampCorrect = 1.0f / window;

        p.freq = (float(cbin) + 2.0f * detune) * fperbin;
        p.amp = std::sqrt(windpower) * ampCorrect * oneovern;
        p.ampReal = (wr * c - wi * s) * ampCorrect * oneovern;
        p.ampImag = (wr * s + wi * c) * ampCorrect * oneovern;
    }
}

float PitchTracking::sigmund_getpitch(int count, peak* list, int npts, float rate, float nharmonics,
                                      float amppowerlaw)
{
    if (count <= 0 || npts <= 0)
        return 0.0f;
    const float fperbin = 0.5f * rate / float(npts);
    const int npit = std::min(int(48.0 * std::floor(std::log2(double(npts)))), int(weights.size));
    float* w = weights.data;
    SignalProcessing::clear(w, (unsigned long) npit);

    for (int i = 0; i < count; ++i)
    {
        list[i].salience = list[i].db;
        list[i].taken = 0.0f;
    }

    std::array<int, maxChosenPeaks> chosen {};
    int chosenCount = 0;
    while (chosenCount < maxChosenPeaks)
    {
        int best = -1;
        float bestSalience = -1e20f;
        for (int i = 0; i < count; ++i)
        {
            if (list[i].taken == 0.0f && list[i].salience > bestSalience)
            {
                bestSalience = list[i].salience;
                best = i;
            }
        }
        if (best < 0)
            break;
        list[best].taken = 1.0f;
        chosen[size_t(chosenCount++)] = best;
    }

    float loudnessSum = 0.0f;
    for (int c = 0; c < chosenCount; ++c)
    {
        const peak& p = list[chosen[size_t(c)]];
        // A peak whose estimate broke down (a zero window power) adds nothing.
        if (!finitePositive(p.freq) || !std::isfinite(p.amp) || p.amp < 0.0f)
            continue;
        const float index = stepsPerNeper * std::log(p.freq / (2.0f * fperbin));
        const float loudness = amppowerlaw == 0.5f ? std::sqrt(p.amp) : std::pow(p.amp, amppowerlaw);
        for (int j = 0; j < 16; ++j)
        {
            const float sub = index - subharmonicSteps[j];
            const int lo = int(std::trunc(sub - 0.5f));
            const int hi = lo + 2;
            if (hi < 0)
                break;
            if (hi >= npit)
                continue;
            const float add = loudness * nharmonics / (nharmonics + float(j));
            for (int b = std::max(lo, 0); b <= hi; ++b)
                w[b] += add;
        }
        loudnessSum += loudness;
    }

    int bestbin = -1;
    float bestWeight = -1e20f;
    for (int b = 0; b < npit; ++b)
    {
        if (w[b] > bestWeight)
        {
            bestWeight = w[b];
            bestbin = b;
        }
    }
    if (bestbin < 0 || bestWeight < winningShare * loudnessSum)
        return 0.0f;

    float bin = float(bestbin);
    if (bestbin > 0 && bestbin < npit - 1)
        bin += (w[bestbin + 1] - w[bestbin - 1]) / (w[bestbin + 1] + w[bestbin] + w[bestbin - 1]);

    float freq = 2.0f * fperbin * std::exp(nepersPerStep * bin);

    float weightSum = 0.0f;
    float freqSum = 0.0f;
    for (int c = 0; c < chosenCount; ++c)
    {
        const peak& p = list[chosen[size_t(c)]];
        if (!finitePositive(p.freq) || !std::isfinite(p.amp))
            continue;
        const float h = p.freq / freq;
        const float m = std::trunc(0.5f + h);
        if (m >= 1.0f && m <= 16.0f && std::fabs(h - m) < harmonicTolerance * m)
        {
            weightSum += p.amp * m;
            freqSum += p.amp * m * (p.freq / m);
        }
    }
    if (weightSum > 0.0f)
        freq = freqSum / weightSum;
    return std::isfinite(freq) ? freq : 0.0f;
}
} // namespace tonra
