#pragma once

#include "dsp/Buffer.h"

namespace tonra
{
// Balance law: the far side fades out linearly, the near side stays at unity.
// pan runs from -1 (left) to +1 (right).
class PanStage
{
public:
    void process(float* buffer, unsigned long frames, unsigned long channel, float pan);

    Buffer<float> left;
    Buffer<float> right;
};
} // namespace tonra
