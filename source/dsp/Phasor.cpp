/*
 * Accumulates frequency per sample into a per-channel phase. The phase is stored in cycles times
 * the sample rate and emitted in cycles, wrapped into one cycle.
 */
#include "dsp/Phasor.h"

#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace QuarvoDSP
{
void Phasor::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    phaseStates.assign(size_t(std::max(channels, 0)), 0.0f);
}

void Phasor::clear()
{
    std::fill(phaseStates.begin(), phaseStates.end(), 0.0f);
}

void Phasor::process(float* out, unsigned long frames, unsigned long channel, PhasorParameters p)
{
    if (channel >= phaseStates.size() || frames == 0)
        return;
    const float rate = float(sampleRate);
    const float state = phaseStates[channel];
    float last;

    // An absent or constant frequency buffer takes the ramp path, starting from the stored state
    // with step f.
    if (!p.frequency.hasBuffer || SignalProcessing::isConstant(p.frequency.buffer, frames))
    {
        const float f = p.frequency.first();
        SignalProcessing::ramp(state, f, out, frames);
        last = f;
    }
    else
    {
        const float* f = p.frequency.buffer;
        out[0] = state;
        for (unsigned long i = 1; i < frames; ++i)
            out[i] = out[i - 1] + f[i - 1];
        last = f[frames - 1];
    }

    // The state after the block is the last sample plus its increment, with whole cycles removed.
    // At 48000 Hz and a steady 480 Hz over 100 frames, (47520 + 480) / 48000 = 1, so the next
    // block starts at 0.
    const float next = (out[frames - 1] + last) / rate;
    float wrapped = (next - std::trunc(next)) * rate;
    if (!std::isfinite(wrapped))
        wrapped = 0.0f;
    phaseStates[channel] = wrapped;

    SignalProcessing::mul_s(out, 1.0f / rate, out, frames);
    if (phaseOffset != 0.0f)
        SignalProcessing::add_s(out, phaseOffset, out, frames);
    SignalProcessing::frac(out, frames);
}
} // namespace QuarvoDSP
} // namespace tonra
