#pragma once

#include "dsp/Buffer.h"
#include "dsp/Gain.h"
#include "dsp/ProcessBlock.h"

#include <vector>

namespace tonra
{
// Block-rate peak follower with linear attack and release glides and a
// squared output. The level is decided once per block from the block's peak,
// then glides towards it without overshooting.
//
// Threads: audio thread only; init() allocates the per-channel levels.
class EnvelopeFollower : public MultiChannelProcessBlock<EnvelopeFollowerParameters>
{
public:
    void init(int channels, double rate) override;
    void clear() override;
    void process(float* buffer, unsigned long frames, unsigned long channel, EnvelopeFollowerParameters p) override;

    std::vector<float> levels;
    Buffer<float> work;
    Gain inputGainStage;
    float floor = 0.0f;
    float ceiling = 1.0f;
};
} // namespace tonra
