#pragma once

#include "kernel/MidiKernel.h"

namespace tonra
{
// Base of effect kernels: input and output buffer lists, one entry per bus,
// replaced before every sub-block by the processor on the audio thread.
class FilterDSPKernel : public MidiKernel
{
public:
    FilterDSPKernel()
    {
        inputBuffers.reserve(8);
        outputBuffers.reserve(8);
    }

    bool acceptsMidi() override { return false; }

    // Copies without allocating once the bus count is known.
    void setBuffers(const std::vector<BufferList*>& inputs, const std::vector<BufferList*>& outputs)
    {
        inputBuffers.assign(inputs.begin(), inputs.end());
        outputBuffers.assign(outputs.begin(), outputs.end());
    }
    using MidiKernel::setBuffers;

    std::vector<BufferList*> inputBuffers;
    std::vector<BufferList*> outputBuffers;
};
} // namespace tonra
