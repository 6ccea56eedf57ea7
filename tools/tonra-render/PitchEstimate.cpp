/*
 * Estimates pitch with a normalised square-difference function. frameNote scores every lag in the
 * 60 to 1400 Hz range for one frame, picks the fundamental's peak and refines it by parabolic
 * interpolation. track mixes the audio to mono at no more than about 48 kHz and calls frameNote on
 * frames centred on each step. trace runs track on the input and the output with the same settings
 * and pairs the results with their times.
 */
#include "PitchEstimate.h"

#include "parameters/Units.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace PitchEstimate
{
namespace
{
constexpr double lowestHz = 60.0;
constexpr double highestHz = 1400.0;
constexpr float clarityThreshold = 0.85f;
constexpr float silenceRms = 1.0e-3f;
} // namespace

float frameNote(const float* x, int n, double sampleRate)
{
    double energy = 0.0;
    for (int i = 0; i < n; ++i)
        energy += double(x[i]) * x[i];
    // A frame whose RMS is below 1e-3 (-60 dB relative to full scale) is treated as silence.
    if (n <= 0 || std::sqrt(energy / n) < silenceRms)
        return noPitch;

    // The lag range covers 60 to 1400 Hz: at 48 kHz minLag is 34 and maxLag is 800, or half the
    // frame if that is smaller, so every lag overlaps at least half the frame.
    const int minLag = std::max(2, int(sampleRate / highestHz));
    const int maxLag = std::min(n / 2, int(sampleRate / lowestHz));
    if (maxLag <= minLag + 2)
        return noPitch;

    std::vector<float> nsdf((size_t) maxLag + 2, 0.0f);
    // One lag either side of the range is also computed, so the parabolic step has neighbours for
    // a peak at either end.
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double r = 0.0, m = 0.0;
        for (int i = 0; i + lag < n; ++i)
        {
            r += double(x[i]) * x[i + lag];
            m += double(x[i]) * x[i] + double(x[i + lag]) * x[i + lag];
        }
        // 2r/m lies between -1 and 1 and reaches 1 for an exact repeat at that lag; an all-zero
        // overlap gives 0.
        nsdf[(size_t) lag] = m > 0.0 ? float(2.0 * r / m) : 0.0f;
    }

    // Peaks between positive-going and negative-going zero crossings; the
    // first one close to the highest wins (the fundamental, not a multiple).
    float best = 0.0f;
    std::vector<std::pair<int, float>> peaks;
    int lag = minLag;
    // Skips a positive lobe that runs on from lag zero into the range, so it is not taken for a
    // peak.
    while (lag <= maxLag && nsdf[(size_t) lag] > 0.0f)
        ++lag;
    while (lag <= maxLag)
    {
        while (lag <= maxLag && nsdf[(size_t) lag] <= 0.0f)
            ++lag;
        int peak = lag;
        while (lag <= maxLag && nsdf[(size_t) lag] > 0.0f)
        {
            if (nsdf[(size_t) lag] > nsdf[(size_t) peak])
                peak = lag;
            ++lag;
        }
        // Each positive lobe contributes its highest point; a lobe still rising at maxLag counts
        // with its value at maxLag.
        if (peak <= maxLag && nsdf[(size_t) peak] > 0.0f)
        {
            peaks.emplace_back(peak, nsdf[(size_t) peak]);
            best = std::max(best, nsdf[(size_t) peak]);
        }
    }
    // If no lobe reaches 0.85, the frame is unclear and gets no pitch.
    if (peaks.empty() || best < clarityThreshold)
        return noPitch;
    int chosen = peaks.front().first;
    // Takes the first peak within 90% of the best one: with best 0.95, the first peak of at least
    // 0.855.
    for (const auto& [at, value] : peaks)
        if (value >= 0.9f * best)
        {
            chosen = at;
            break;
        }

    // Parabolic interpolation around the chosen lag.
    const float a = nsdf[(size_t) chosen - 1], b = nsdf[(size_t) chosen], c = nsdf[(size_t) chosen + 1];
    const float denominator = a - 2.0f * b + c;
    // Example: a 0.8, b 0.9, c 0.85 gives a denominator of -0.15 and a shift of +0.167, moving the
    // period toward the higher neighbour c.
    const float shift = denominator != 0.0f ? 0.5f * (a - c) / denominator : 0.0f;
    const double period = double(chosen) + std::clamp(shift, -0.5f, 0.5f);
    const double hz = sampleRate / period;
    return float(Units::hzToNote(hz));
}

std::vector<float> track(const juce::AudioBuffer<float>& audio, double sampleRate, int frame, int hop)
{
    // Work at 48 kHz or less: plenty for a voice, and the cost stays flat.
    const int factor = std::max(1, int(std::lround(sampleRate / 48000.0)));
    const double rate = sampleRate / factor;
    const int length = audio.getNumSamples() / factor;
    std::vector<float> mono((size_t) length);
    const int channels = std::min(2, audio.getNumChannels());
    // Each mono sample averages `factor` consecutive samples of up to two channels, which both
    // mixes the channels and lowers the rate.
    for (int i = 0; i < length; ++i)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < factor; ++k)
                sum += audio.getSample(c, i * factor + k);
        mono[(size_t) i] = sum / float(channels * factor);
    }

    const int n = std::max(256, frame / factor);
    const int step = std::max(1, hop / factor);
    std::vector<float> notes;
    // Centres start at sample 0, and frames that do not fit wholly inside the audio give noPitch,
    // so entry i always stands for time i * step.
    for (int centre = 0; centre < length; centre += step)
    {
        const int start = centre - n / 2;
        if (start < 0 || start + n > length)
        {
            notes.push_back(noPitch);
            continue;
        }
        notes.push_back(frameNote(mono.data() + start, n, rate));
    }
    return notes;
}

int defaultFrame(double sampleRate)
{
    // 2048 samples at 44.1 or 48 kHz and 4096 at 96 kHz, so a frame spans the same duration after
    // track reduces the rate.
    return 2048 * std::max(1, int(std::lround(sampleRate / 48000.0)));
}

Render::PitchTrace trace(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                         double sampleRate)
{
    const int frame = defaultFrame(sampleRate);
    const int hop = std::max(1, frame / 4);
    Render::PitchTrace t;
    t.input = track(input, sampleRate, frame, hop);
    t.output = track(output, sampleRate, frame, hop);
    const int factor = std::max(1, int(std::lround(sampleRate / 48000.0)));
    // The step in original samples: at 48 kHz the frame is 2048, hop 512 and step 512 (10.67 ms);
    // at 96 kHz the frame is 4096, hop 1024, factor 2 and step 512 * 2 = 1024 samples.
    const int step = std::max(1, hop / factor) * factor;
    for (size_t i = 0; i < t.input.size(); ++i)
        t.seconds.push_back(double(i) * step / sampleRate);
    // The output series is padded with noPitch or cut to the input's length, so both series share
    // one list of times.
    t.output.resize(t.input.size(), noPitch);
    return t;
}
} // namespace PitchEstimate
} // namespace tonra
