#include "dsp/PanStage.h"

#include "dsp/SignalProcessing.h"

#include <algorithm>

namespace tonra
{
void PanStage::process(float* buffer, unsigned long frames, unsigned long channel, float pan)
{
    if (pan == 0.0f)
        return;
    // Channel 0 is left and any other channel is right. For example, pan 0.5 gives left 0.5 and
    // right 1.5, which is clamped to 1 and so not multiplied.
    const float g = channel == 0 ? std::clamp(1.0f - pan, 0.0f, 1.0f) : std::clamp(1.0f + pan, 0.0f, 1.0f);
    if (g != 1.0f)
        SignalProcessing::mul_s(buffer, g, buffer, frames);
}
} // namespace tonra
