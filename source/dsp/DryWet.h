#pragma once

#include "dsp/Buffer.h"
#include "dsp/ProcessBlock.h"

namespace tonra
{
namespace QuarvoDSP
{
// Scratch for the kernel's equal-level crossfade: both paths sit at full
// level at the middle setting, each fading with a 1.5 power law to its end.
class DryWet : public ProcessBlock
{
public:
    DryWet();
    void clear() override {}

    Buffer<float> mix;
    Buffer<float> dryGain;
    Buffer<float> wetGain;
    Buffer<float> exponent;
};
} // namespace QuarvoDSP
} // namespace tonra
