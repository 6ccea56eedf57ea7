/*
 * Implements the follower's block step. Each block is copied to scratch, gained there, and the
 * square root of its peak becomes the target level. The channel's buffer is then overwritten by a
 * linear ramp from the stored level toward that target, clipped so it never passes it, then
 * squared and scaled. The per-channel level carried between blocks is the only state, and init()
 * must size it first.
 */
#include "dsp/EnvelopeFollower.h"

#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
void EnvelopeFollower::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    inputGainStage.init(channels, rate);
    levels.assign(size_t(std::max(channels, 0)), 0.0f);
}

void EnvelopeFollower::clear()
{
    std::fill(levels.begin(), levels.end(), 0.0f);
}

void EnvelopeFollower::process(float* buffer, unsigned long frames, unsigned long channel, EnvelopeFollowerParameters p)
{
    // Unknown channels and empty blocks leave the buffer untouched. Frames are capped by the
    // scratch size, so the tail of a longer block is not written.
    if (channel >= levels.size() || frames == 0)
        return;
    frames = std::min(frames, (unsigned long) work.size);

    const float attack = p.attack.first();
    const float release = p.release.first();

    std::copy(buffer, buffer + frames, work.data);
    GainParameters g;
    g.gain = p.inputGain;
    inputGainStage.process(work.data, frames, g);

    float peak = 0.0f;
    SignalProcessing::peak(work.data, &peak, frames);
    const float level = std::sqrt(peak);
    const float prev = levels[channel];

    auto coefficient = [this](float ms) {
        // This is the per-sample fraction of the gap covered. At 48 kHz, 10 ms gives
        // 1000/(10·48000) ≈ 0.0021, so the glide takes 480 samples. 0 ms jumps in one sample.
        return ms == 0.0f ? 1.0f : float(1000.0 / (double(std::max(ms, 0.01f)) * sampleRate));
    };

    float slope;
    float lo;
    float hi;
    if (level >= prev)
    {
        slope = (level - prev) * coefficient(attack);
        lo = floor;
        hi = std::isnan(level) ? ceiling : std::min(ceiling, level);
    }
    else
    {
        slope = (level - prev) * coefficient(release);
        lo = std::isnan(level) ? floor : std::max(floor, level);
        hi = ceiling;
    }

    SignalProcessing::ramp(prev, slope, buffer, frames);
    SignalProcessing::clip(buffer, lo, hi, buffer, frames);

    // The next block starts one step past this block's last sample. It stays within the same
    // bounds and falls back to lo when NaN.
    float next = buffer[frames - 1] + slope;
    if (std::isnan(next))
        next = lo;
    next = std::min(std::max(next, lo), hi);
    // The release glides a fixed fraction of the way per block, a geometric
    // decay: end it before it reaches the denormal range.
    if (std::fabs(next) < 1.0e-15f)
        next = 0.0f;
    levels[channel] = next;

    SignalProcessing::powTwo(buffer, frames);
    if (p.outputScale.hasBuffer)
        SignalProcessing::mul(buffer, p.outputScale.buffer, buffer, frames);
    else if (p.outputScale.value != 1.0f)
        SignalProcessing::mul_s(buffer, p.outputScale.value, buffer, frames);
}
} // namespace tonra
