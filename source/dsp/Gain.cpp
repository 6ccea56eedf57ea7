/*
 * Converts decibels to linear factors by exp(dB·ln10/20) and multiplies a channel in place. A
 * varying gain buffer is converted per sample; otherwise the factor is computed once per block.
 */
#include "dsp/Gain.h"

#include "dsp/SignalProcessing.h"
#include "parameters/Units.h"

#include <cmath>

namespace tonra
{
namespace
{
constexpr float lnTenOverTwenty = float(Units::lnTenOverTwenty);
}

float Gain::factorOf(float decibels)
{
    // Adding then subtracting 100 in float repeats the per-sample path's two additions, so both
    // paths round the decibel value alike.
    return std::exp(((decibels + 100.0f) - 100.0f) * lnTenOverTwenty);
}

void Gain::process(float* buffer, unsigned long frames, GainParameters p)
{
    // Samples past the scratch size are left unscaled.
    if (frames > scratch.size)
        frames = (unsigned long) scratch.size;

    if (p.gain.hasBuffer && !SignalProcessing::isConstant(p.gain.buffer, frames))
    {
        float* f = scratch.data;
        SignalProcessing::add_s(p.gain.buffer, 100.0f, f, frames);
        SignalProcessing::add_s(f, -100.0f, f, frames);
        SignalProcessing::mul_s(f, lnTenOverTwenty, f, frames);
        SignalProcessing::exp(f, f, frames);
        SignalProcessing::mul(buffer, f, buffer, frames);
        return;
    }

    // A constant gain needs its factor only once; the per-sample law gives
    // the same value for every sample of a constant buffer.
    const float factor = p.gain.hasBuffer
                             ? factorOf(p.gain.buffer[0])
                             : float(std::exp((double(p.gain.value + 100.0f) - 100.0) * Units::lnTenOverTwenty));
    // 0 dB gives exactly 1 (0 + 100 − 100 is exact), so the multiply is skipped.
    if (factor != 1.0f)
        SignalProcessing::mul_s(buffer, factor, buffer, frames);
}

void Gain::process(float* buffer, unsigned long frames, const float* gainBuffer)
{
    GainParameters p;
    // Wraps a raw decibel buffer as the gain input of the general path.
    p.gain = ParameterInput(gainBuffer);
    process(buffer, frames, p);
}
} // namespace tonra
