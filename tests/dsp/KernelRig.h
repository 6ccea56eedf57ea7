#pragma once

// Drives a TonraDSPKernel the way the processor does: init, setup, the bus
// pointers, then process() block by block over a whole signal.

#include "dsp/TonraDSPKernel.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tonra
{
namespace TestRig
{
struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

class KernelRig
{
public:
    explicit KernelRig(double rate, int channels = 2) : sampleRate(rate), channelCount(channels)
    {
        kernel = std::make_unique<TonraDSPKernel>();
        kernel->init(channels, rate);
        kernel->setup();
    }

    // Processes left (and right, or a copy of left) in blocks of blockSize.
    Stereo run(const std::vector<float>& left, const std::vector<float>* right = nullptr, unsigned long blockSize = 512)
    {
        Stereo out;
        out.left = left;
        out.right = right != nullptr ? *right : left;
        if (channelCount == 1)
            out.right.clear();
        BufferList bus;
        for (size_t pos = 0; pos < left.size(); pos += blockSize)
        {
            const unsigned long frames = (unsigned long) std::min<size_t>(blockSize, left.size() - pos);
            bus.channels[0] = out.left.data() + pos;
            bus.channels[1] = channelCount > 1 ? out.right.data() + pos : nullptr;
            kernel->setBuffers(std::vector<BufferList*> { &bus }, std::vector<BufferList*> { &bus });
            kernel->process(frames, 0, 0);
        }
        return out;
    }

    // Sets a parameter and lands it at once, without the smoothing ramp, so
    // that a run measures the setting rather than the glide towards it.
    void set(int index, float value)
    {
        kernel->setParameter((unsigned long) index, value);
        kernel->getParameters()->getDSPParameter(index)->init();
    }

    double sampleRate;
    int channelCount;
    std::unique_ptr<TonraDSPKernel> kernel;
};
} // namespace TestRig
} // namespace tonra
