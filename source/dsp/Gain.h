#pragma once

#include "dsp/Buffer.h"
#include "dsp/ProcessBlock.h"

namespace tonra
{
// Multiplies a channel in place by the linear gain of a decibel input.
class Gain : public MonoProcessBlock<GainParameters>
{
public:
    using MonoProcessBlock<GainParameters>::process;

    void process(float* buffer, unsigned long frames, GainParameters parameters) override;
    void process(float* buffer, unsigned long frames, const float* gainBuffer);
    void clear() override {}

    // 10^(dB/20) as the per-sample law computes it.
    static float factorOf(float decibels);

private:
    Buffer<float> scratch;
};
} // namespace tonra
