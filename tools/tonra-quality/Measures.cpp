/*
 * Measures recorded audio: it tracks pitch, rates how much energy lies between the harmonics, and
 * takes percentiles. trackPitch slides a YIN estimator over the audio one hop at a time. Each
 * estimate first searches the whole range, then is measured again with an estimator cached for
 * that period within the call. PitchTrack::at interpolates the hop values at any sample.
 * harmonicNoise uses that track to resample each voiced stretch at a fixed number of points per
 * cycle, so harmonics land on fixed FFT bins, and compares the energy off those bins with the
 * total.
 */
#include "Measures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>

namespace tonra
{
namespace Quality
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A real forward transform of one size through FFTW (double precision).
class RealFft
{
public:
    // FFTW_ESTIMATE plans are made without timing trial transforms. Both plans share the same
    // arrays, so running the inverse overwrites `in`. The inverse is unnormalised, scaling by n.
    explicit RealFft(int n) : size(n)
    {
        in = fftw_alloc_real(size_t(n));
        out = fftw_alloc_complex(size_t(n / 2 + 1));
        forward = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
        back = fftw_plan_dft_c2r_1d(n, out, in, FFTW_ESTIMATE);
    }
    ~RealFft()
    {
        fftw_destroy_plan(forward);
        fftw_destroy_plan(back);
        fftw_free(in);
        fftw_free(out);
    }
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int size;
    double* in;
    fftw_complex* out;
    fftw_plan forward;
    fftw_plan back;
};

// Smallest power of two not below n; gives 1 for n ≤ 1. For example, 1000 gives 1024.
int nextPowerOfTwo(long n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Cumulative-mean-normalised difference of one frame, its first clear dip,
// refined by a parabola through the raw difference.
class Yin
{
public:
    // Lags from `shortest` to `longest` samples, each compared over
    // `integrationLength` samples.
    Yin(double rate_, long shortest, long longest, long integrationLength) : rate(rate_)
    {
        maxLag = longest;
        // Lags below 2 are never searched.
        minLag = std::max(2l, shortest);
        integration = integrationLength;
        // The frame holds the integration span, the longest lag, and one more sample for the
        // difference at maxLag + 1 used by the parabola.
        frame = integration + maxLag + 1;
        // The transform size is at least frame + integration. This makes the circular correlation
        // of the zero-padded buffers equal the linear one for lags 0 through maxLag + 1, with no
        // wrap-around.
        fftSize = nextPowerOfTwo(frame + integration);
        a = std::make_unique<RealFft>(fftSize);
        b = std::make_unique<RealFft>(fftSize);
        // maxLag + 2 entries hold lags 0 through maxLag + 1.
        difference.resize(size_t(maxLag + 2));
        normalised.resize(size_t(maxLag + 2));
    }

    long frameLength() const { return frame; }
    long integrationLength() const { return integration; }

    // Returns a frequency in Hz, or 0 for silence or when no lag falls below the threshold. x must
    // point to frameLength() readable samples.
    double estimate(const float* x)
    {
        // r(k) = sum over j < integration of x[j] x[j + k], by the transform.
        std::fill(a->in, a->in + fftSize, 0.0);
        std::fill(b->in, b->in + fftSize, 0.0);
        for (long j = 0; j < integration; ++j)
            a->in[j] = x[j];
        for (long j = 0; j < frame; ++j)
            b->in[j] = x[j];
        fftw_execute(a->forward);
        fftw_execute(b->forward);
        for (int k = 0; k <= fftSize / 2; ++k)
        {
            const std::complex<double> p(a->out[k][0], a->out[k][1]);
            const std::complex<double> q(b->out[k][0], b->out[k][1]);
            // Multiplying conj(A) by B in the frequency domain gives the cross-correlation r(k) =
            // Σ a[j] b[j+k].
            const std::complex<double> c = std::conj(p) * q;
            b->out[k][0] = c.real();
            b->out[k][1] = c.imag();
        }
        fftw_execute(b->back); // b->in now holds fftSize * r(k)

        double e0 = 0.0;
        for (long j = 0; j < integration; ++j)
            e0 += double(x[j]) * x[j];
        // Silence returns 0: this is mean energy per sample below 1e-9.
        if (e0 < 1e-9 * double(integration))
            return 0.0;
        double ek = e0;
        const double scale = 1.0 / double(fftSize);
        difference[0] = 0.0;
        for (long k = 1; k <= maxLag + 1; ++k)
        {
            // ek is the energy of x[k .. k+integration-1], updated by adding the sample that
            // enters and removing the one that leaves. Then d(k) = e0 + ek - 2r(k), clamped at 0
            // to absorb rounding.
            ek += double(x[k + integration - 1]) * x[k + integration - 1] - double(x[k - 1]) * x[k - 1];
            difference[size_t(k)] = std::max(0.0, e0 + ek - 2.0 * b->in[k] * scale);
        }
        double running = 0.0;
        normalised[0] = 1.0;
        for (long k = 1; k <= maxLag + 1; ++k)
        {
            running += difference[size_t(k)];
            // The cumulative mean normalised difference: d(k)·k / Σd(1..k), or 1 while that sum is
            // 0.
            normalised[size_t(k)] = running > 0.0 ? difference[size_t(k)] * double(k) / running : 1.0;
        }

        long chosen = -1;
        // Takes the first lag below 0.12 and walks down to the local minimum that follows. If no
        // lag is below the threshold, no estimate is given.
        for (long k = minLag; k <= maxLag; ++k)
        {
            if (normalised[size_t(k)] < threshold)
            {
                while (k + 1 <= maxLag && normalised[size_t(k + 1)] < normalised[size_t(k)])
                    ++k;
                chosen = k;
                break;
            }
        }
        if (chosen < 0)
            return 0.0;

        const double l = difference[size_t(chosen - 1)];
        const double c = difference[size_t(chosen)];
        const double r = difference[size_t(chosen + 1)];
        const double curvature = l - 2.0 * c + r;
        // The parabola vertex is clamped to ±0.5 lag. For example, l = 4, c = 1, r = 2 gives
        // curvature 4 and offset 0.5·2/4 = 0.25.
        const double offset = curvature > 0.0 ? std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5) : 0.0;
        return rate / (double(chosen) + offset);
    }

private:
    static constexpr double threshold = 0.12;
    double rate;
    long minLag;
    long maxLag;
    long integration;
    long frame;
    int fftSize;
    std::unique_ptr<RealFft> a;
    std::unique_ptr<RealFft> b;
    std::vector<double> difference;
    std::vector<double> normalised;
};

// Linear-phase low-pass (windowed sinc, Blackman window).
std::vector<double> lowPass(const std::vector<float>& x, double rate, double cutoffHz)
{
    // 255 taps, with the cutoff as a fraction of the sample rate. The centre tap is 2fc. The taps
    // are scaled to sum to 1, so the DC gain is exactly 1.
    constexpr int half = 127;
    std::vector<double> taps(2 * half + 1);
    const double fc = cutoffHz / rate;
    double sum = 0.0;
    for (int i = -half; i <= half; ++i)
    {
        const double s = i == 0 ? 2.0 * fc : std::sin(2.0 * pi * fc * i) / (pi * i);
        const double w = 0.42 + 0.5 * std::cos(pi * i / half) + 0.08 * std::cos(2.0 * pi * i / half);
        taps[size_t(i + half)] = s * w;
        sum += s * w;
    }
    for (auto& t : taps)
        t /= sum;
    std::vector<double> y(x.size(), 0.0);
    const long n = long(x.size());
    // Direct convolution. Samples beyond either end count as zero, so the first and last 127
    // outputs use fewer taps.
    for (long k = 0; k < n; ++k)
    {
        double acc = 0.0;
        const long lo = std::max(0l, k - half);
        const long hi = std::min(n - 1, k + half);
        for (long j = lo; j <= hi; ++j)
            acc += taps[size_t(j - k + half)] * x[size_t(j)];
        y[size_t(k)] = acc;
    }
    return y;
}

// Band-limited interpolation at a fractional position (windowed sinc).
double sincAt(const std::vector<double>& x, double t)
{
    constexpr int half = 16;
    const long centre = long(std::floor(t));
    const double frac = t - double(centre);
    double acc = 0.0;
    // 32 taps from centre - 15 to centre + 16. Positions outside the signal are skipped, acting as
    // zeros.
    for (int i = -half + 1; i <= half; ++i)
    {
        const long k = centre + i;
        if (k < 0 || k >= long(x.size()))
            continue;
        const double d = double(i) - frac;
        const double s = std::fabs(d) < 1e-12 ? 1.0 : std::sin(pi * d) / (pi * d);
        const double w = 0.42 + 0.5 * std::cos(pi * d / half) + 0.08 * std::cos(2.0 * pi * d / half);
        acc += x[size_t(k)] * s * w;
    }
    return acc;
}
} // namespace

// Interpolates linearly between the two hop values around the sample. For example, hop 240 and
// sample 600 give position 2.5, halfway between hz[2] and hz[3]. It returns 0 outside the track or
// when either neighbour is 0 (unvoiced), so no value is given past the last hop.
double PitchTrack::at(double sample) const
{
    const double position = sample / double(hop);
    const long i = long(std::floor(position));
    if (i < 0 || i + 1 >= long(hz.size()))
        return 0.0;
    const double a = hz[size_t(i)];
    const double b = hz[size_t(i + 1)];
    if (a <= 0.0 || b <= 0.0)
        return 0.0;
    const double f = position - double(i);
    return a + (b - a) * f;
}

PitchTrack trackPitch(const std::vector<float>& audio, double sampleRate, double lowestHz, double highestHz,
                      double hopSeconds)
{
    PitchTrack track;
    track.sampleRate = sampleRate;
    // The hop is at least one sample.
    track.hop = std::max(1l, long(std::lround(hopSeconds * sampleRate)));
    // The first estimate searches the whole range, over a span as long as
    // the longest period. The value is then measured again over spans fitted
    // to the period found (a period and a half, lags within a fifth of it),
    // so a low voice is measured over no more time than it needs: a longer
    // span averages a vibrato's or a glide's curve and bends the result.
    const long longest = long(std::ceil(sampleRate / lowestHz));
    // The search estimator's lags run from rate/highest to one past the longest period. It
    // integrates over the longest period.
    Yin search(sampleRate, long(std::floor(sampleRate / highestHz)), longest + 1, longest);
    std::map<long, std::unique_ptr<Yin>> fitted; // by period, in steps of 1/16 octave
    constexpr double stepsPerOctave = 16.0;
    const long n = long(audio.size());
    // A lag of T compares the integration span with the one T later: what
    // is measured is centred on the middle of the two, so the frame is
    // placed with that middle at the time the value is given for.
    auto measure = [&](Yin& yin, long centre, double period) {
        // The frame starts half of (integration + period) before the centre. For example,
        // integration 480 and period 100 give start = centre - 290. Frames that would run past
        // either end of the audio give 0.
        const long start = centre - long(std::lround(0.5 * (double(yin.integrationLength()) + period)));
        return start < 0 || start + yin.frameLength() > n ? 0.0 : yin.estimate(audio.data() + start);
    };
    for (long centre = 0; centre < n; centre += track.hop)
    {
        // The first pass centres the frame for the period at the geometric mean of the range. The
        // second pass recentres it on the period just found.
        double hz = measure(search, centre, sampleRate / std::sqrt(lowestHz * highestHz));
        if (hz > 0.0)
            hz = measure(search, centre, sampleRate / hz);
        if (hz > 0.0)
        {
            // step = round(16·log2(period in samples)). For example, a period of 109.1 samples
            // gives log2 6.770, then 108.3, rounded to 108. That estimator is built for 2^(108/16)
            // ≈ 107.6 samples.
            const long step = long(std::lround(stepsPerOctave * std::log2(sampleRate / hz)));
            auto& yin = fitted[step];
            if (yin == nullptr)
            {
                const double period = std::exp2(double(step) / stepsPerOctave);
                yin = std::make_unique<Yin>(sampleRate, long(std::floor(period / 1.2)), long(std::ceil(period * 1.2)) + 1,
                                            long(std::ceil(1.5 * period)));
            }
            const double again = measure(*yin, centre, sampleRate / hz);
            // If the fitted pass finds nothing, the search value is kept.
            hz = again > 0.0 ? again : hz;
        }
        // One value per hop from sample 0, with 0 where no pitch was found.
        track.hz.push_back(hz);
    }
    return track;
}

HarmonicNoise harmonicNoise(const std::vector<float>& audio, double sampleRate, const PitchTrack& track,
                            const std::vector<bool>& voiced)
{
    constexpr double bandTop = 8000.0;
    constexpr double harmonicsBelow = 7500.0;
    // Resampling to 256 points per cycle puts harmonic h on bin 16h of a 16-cycle window of 4096
    // points.
    constexpr int pointsPerCycle = 256;
    constexpr int cyclesPerWindow = 16;
    constexpr int cyclesPerStep = 4;
    constexpr int lobe = 4;
    constexpr int length = pointsPerCycle * cyclesPerWindow;
    // Faster than 6000 cents a second is a jump, not a glide or a vibrato
    // (a 30-cent vibrato at 5.5 Hz moves 1040 cents a second at most).
    constexpr double jumpSpan = 0.004;
    // 0.24 semitones within 4 ms is 60 semitones, or 6000 cents, a second.
    constexpr double jumpSemitones = 0.24;

    HarmonicNoise result;
    // `voiced` must have an entry for every audio sample.
    const std::vector<double> x = lowPass(audio, sampleRate, bandTop);
    const long n = long(x.size());

    std::vector<double> window(length);
    for (int i = 0; i < length; ++i)
    {
        const double p = 2.0 * pi * i / length;
        // A four-term Blackman-Harris window over the full window length.
        window[size_t(i)] = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
    }
    RealFft fft(length);
    std::vector<double> power(length / 2 + 1);

    double between = 0.0;
    double total = 0.0;

    long k = 0;
    while (k < n)
    {
        // One voiced stretch with a pitch throughout.
        while (k < n && !(voiced[size_t(k)] && track.at(double(k)) > 0.0))
            ++k;
        const long first = k;
        while (k < n && voiced[size_t(k)] && track.at(double(k)) > 0.0)
            ++k;
        const long last = k;
        if (last - first < 64)
            continue;

        // Its phase in cycles at every sample, then the times of equal steps of phase.
        std::vector<double> phase(size_t(last - first));
        phase[0] = 0.0;
        // Integrates the phase by the trapezoid rule: each sample adds the mean of two pitch
        // values divided by the rate.
        for (long i = first + 1; i < last; ++i)
            phase[size_t(i - first)] =
                phase[size_t(i - first - 1)] + 0.5 * (track.at(double(i - 1)) + track.at(double(i))) / sampleRate;
        const double cycles = phase.back();
        if (cycles < cyclesPerWindow)
            continue;
        const long points = long(cycles * pointsPerCycle);
        std::vector<double> warped(static_cast<size_t>(points));
        std::vector<double> timeOf(static_cast<size_t>(points));
        long s = 0;
        for (long j = 0; j < points; ++j)
        {
            const double target = double(j) / pointsPerCycle;
            // For the point at phase j/256 cycles, s advances until phase[s] ≤ target <
            // phase[s+1]. Interpolating across that interval gives the fractional sample time. The
            // bound keeps s + 1 inside the phase array.
            while (s + 1 < long(phase.size()) - 1 && phase[size_t(s + 1)] <= target)
                ++s;
            const double span = phase[size_t(s + 1)] - phase[size_t(s)];
            const double t = double(first + s) + (span > 0.0 ? (target - phase[size_t(s)]) / span : 0.0);
            timeOf[size_t(j)] = t;
            warped[size_t(j)] = sincAt(x, t);
        }

        // Windows of 16 cycles step by 4 cycles, so neighbouring windows overlap by 75 %.
        for (long start = 0; start + length <= points; start += pointsPerCycle * cyclesPerStep)
        {
            for (int i = 0; i < length; ++i)
                fft.in[i] = warped[size_t(start + i)] * window[size_t(i)];
            fftw_execute(fft.forward);
            for (int b = 0; b <= length / 2; ++b)
                power[size_t(b)] = fft.out[b][0] * fft.out[b][0] + fft.out[b][1] * fft.out[b][1];

            // A jump of the pitch (a correction stepping to the next note)
            // has no harmonics to measure against: windows over one are
            // left out.
            bool jumps = false;
            const long from = long(timeOf[size_t(start)]);
            const long to = long(timeOf[size_t(start + length - 1)]);
            const long span = std::max(1l, long(std::lround(jumpSpan * sampleRate)));
            // Compares the pitch at both ends of each 4 ms span, stepping half a span, over the
            // window's time range.
            for (long t = from; t + span <= to && !jumps; t += span / 2)
            {
                const double a = track.at(double(t));
                const double b = track.at(double(t + span));
                jumps = a > 0.0 && b > 0.0 && std::fabs(12.0 * std::log2(b / a)) > jumpSemitones;
            }
            if (jumps)
            {
                ++result.skipped;
                continue;
            }
            const double seconds = (timeOf[size_t(start + length - 1)] - timeOf[size_t(start)]) / sampleRate;
            // Mean frequency is the window's 16 cycles over its duration.
            const double meanHz = seconds > 0.0 ? double(cyclesPerWindow) / seconds : 0.0;
            if (!(meanHz > 0.0))
                continue;
            // The number of harmonics below 7.5 kHz, kept between 1 and 127 so highBin stays
            // within the 2049 bins. For example, 200 Hz gives 37 harmonics and highBin 600.
            const int harmonics = std::clamp(int(harmonicsBelow / meanHz), 1, length / (2 * cyclesPerWindow) - 1);
            // Starting at bin 5 leaves out DC and its window lobe.
            const int lowBin = lobe + 1;
            const int highBin = harmonics * cyclesPerWindow + cyclesPerWindow / 2;

            double all = 0.0;
            for (int b = lowBin; b <= highBin; ++b)
                all += power[size_t(b)];
            if (!(all > 0.0))
                continue;
            // The frequency scaling that puts most energy on the harmonics.
            double bestHarmonic = 0.0;
            // Tries 41 scalings, from 0.994 to 1.006 in 0.03 % steps, and keeps the largest
            // harmonic energy. Each harmonic sums bins within ±4.5 of h·16·scale; for example, h =
            // 10 at scale 1 covers bins 156 to 164.
            for (int step = -20; step <= 20; ++step)
            {
                const double scale = 1.0 + 0.0003 * step;
                double harmonic = 0.0;
                for (int h = 1; h <= harmonics; ++h)
                {
                    const double centre = h * cyclesPerWindow * scale;
                    const int lo = std::max(lowBin, int(std::ceil(centre - lobe - 0.5)));
                    const int hi = std::min(highBin, int(std::floor(centre + lobe + 0.5)));
                    for (int b = lo; b <= hi; ++b)
                        harmonic += power[size_t(b)];
                }
                bestHarmonic = std::max(bestHarmonic, harmonic);
            }
            // Energies are summed over all windows and stretches, and the ratio is taken once at
            // the end, so longer voiced stretches weigh more.
            between += std::max(0.0, all - bestHarmonic);
            total += all;
            ++result.windows;
        }
    }
    // Gives -200 dB when no window was measured or nothing lies between the harmonics.
    result.betweenDb = total > 0.0 && between > 0.0 ? 10.0 * std::log10(between / total) : -200.0;
    return result;
}

// Works on a copy, taking absolute values, and interpolates between neighbouring ranks. For
// example, 5 values at p = 90 give position 3.6, which is 60 % of the way from the 4th to the 5th
// sorted value. Empty input gives 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    for (auto& v : values)
        v = std::fabs(v);
    std::sort(values.begin(), values.end());
    const double position = p / 100.0 * double(values.size() - 1);
    const size_t i = size_t(std::floor(position));
    const size_t j = std::min(i + 1, values.size() - 1);
    return values[i] + (values[j] - values[i]) * (position - double(i));
}
} // namespace Quality
} // namespace tonra
