#pragma once

#include "dsp/Buffer.h"
#include "dsp/ProcessBlock.h"

#include <vector>

namespace tonra
{
namespace QuarvoDSP
{
struct PhasorParameters
{
    ParameterInput frequency; // hertz
};

// Phase ramp in [0, 1) for positive frequencies, per channel. The state is
// kept in cycles times the sample rate so that a per-sample frequency sums
// without a division per sample.
//
// Threads: audio thread only; init() allocates the per-channel state.
class Phasor : public MultiChannelProcessBlock<PhasorParameters>
{
public:
    void init(int channels, double rate) override;
    void clear() override;
    void process(float* out, unsigned long frames, unsigned long channel, PhasorParameters p) override;

    float phaseOffset = 0.0f;
    std::vector<float> phaseStates;
    Buffer<float> increments;
};
} // namespace QuarvoDSP
} // namespace tonra
