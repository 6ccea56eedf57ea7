/*
 * Builds one channel's waveform in place: a phase in cycles comes from the phase-modulation buffer
 * when one is given, otherwise from the internal Phasor. The phase is then shifted by the type's
 * entry in phaseOffsets, wrapped, and mapped to the chosen shape. WhiteNoise ignores the phase,
 * but the phasor still advances when it is used.
 */
#include "dsp/Oscillator.h"

#include "dsp/SignalProcessing.h"

#include <algorithm>
#include <cmath>

namespace tonra
{
namespace QuarvoDSP
{
Oscillator::Oscillator(int type_, int timeShapeMode_, bool bandLimited_)
    : type(type_), timeShapeMode(timeShapeMode_), bandLimited(bandLimited_)
{
}

void Oscillator::init(int channels, double rate)
{
    ProcessBlock::init(channels, rate);
    // The phasor keeps per-channel state, so init() must run before process() for every channel
    // index used.
    phasor.init(channels, rate);
}

void Oscillator::clear()
{
    phasor.clear();
}

void Oscillator::process(float* out, unsigned long frames, unsigned long channel, OscillatorParameters p)
{
    if (frames == 0)
        return;
    if (p.hasPhaseModulation && p.phaseModulation != nullptr)
    {
        std::copy(p.phaseModulation, p.phaseModulation + frames, out);
    }
    else
    {
        PhasorParameters pp;
        pp.frequency = p.frequency;
        phasor.process(out, frames, channel, pp);
    }

    // The clamp keeps an unknown type from indexing past the seven offsets. By default only Square
    // has a nonzero offset (0.25).
    const float offset = phaseOffsets[size_t(std::clamp(type, 0, 6))];
    if (offset > 0.0f)
    {
        SignalProcessing::add_s(out, offset, out, frames);
        SignalProcessing::frac(out, frames);
    }

    constexpr float twoPi = 6.28318530717958647f;
    switch (type)
    {
        case Cosine:
            SignalProcessing::mul_s(out, twoPi, out, frames);
            SignalProcessing::cos(out, out, frames);
            break;
        case Sine:
            SignalProcessing::mul_s(out, twoPi, out, frames);
            SignalProcessing::sin(out, out, frames);
            break;
        case Triangle:
            for (unsigned long i = 0; i < frames; ++i)
                out[i] = 1.0f - 4.0f * std::min(out[i], 1.0f - out[i]);
            break;
        case RisingSaw:
            SignalProcessing::mul_s_add_s(out, 2.0f, -1.0f, out, frames);
            break;
        case Square:
            for (unsigned long i = 0; i < frames; ++i)
                out[i] = out[i] >= 0.5f ? 1.0f : -1.0f;
            break;
        case WhiteNoise:
            for (unsigned long i = 0; i < frames; ++i)
                out[i] = noise.next();
            break;
        case FallingSaw:
            SignalProcessing::mul_s_add_s(out, -2.0f, 1.0f, out, frames);
            break;
        default:
            break;
    }
}
} // namespace QuarvoDSP
} // namespace tonra
