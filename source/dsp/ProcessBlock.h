#pragma once

#include "parameters/BlockLength.h"

#include <cstddef>

namespace tonra
{
// One input of a parameter bundle: a per-sample buffer for the current block
// when hasBuffer is set, else a constant.
struct ParameterInput
{
    float value = 0.0f;
    const float* buffer = nullptr;
    bool hasBuffer = false;

    ParameterInput() = default;
    explicit ParameterInput(float constant) : value(constant) {}
    explicit ParameterInput(const float* perSample) : buffer(perSample), hasBuffer(perSample != nullptr) {}

    float at(size_t i) const { return hasBuffer ? buffer[i] : value; }
    float first() const { return hasBuffer ? buffer[0] : value; }
};

struct ProcessBlockParameters
{
    ParameterInput input;
};

struct GainParameters
{
    ParameterInput gain; // decibels
};

struct EnvelopeFollowerParameters
{
    ParameterInput attack;      // milliseconds
    ParameterInput release;     // milliseconds
    ParameterInput outputScale; // factor
    ParameterInput inputGain;   // decibels
};

// Base of every processing block. The owner calls init() before the first
// process() and whenever the channel count or sample rate changes, clear() to
// drop history without releasing memory, and process() once per channel per
// block. Only init() may allocate.
class ProcessBlock
{
public:
    virtual ~ProcessBlock() = default;
    virtual void init(int channels, double rate)
    {
        channelCount = channels;
        sampleRate = rate;
    }
    virtual void clear() = 0;

    double sampleRate = 44100.0;
    int channelCount = 2;

    static constexpr unsigned long maxFrames = maxBlockFrames;
};

// In place on one channel.
template <typename P>
class MonoProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* buffer, unsigned long frames, P parameters) = 0;
};

// In place on the given channel; per-channel state is indexed by channel.
template <typename P>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    virtual void process(float* buffer, unsigned long frames, unsigned long channel, P parameters) = 0;
};
} // namespace tonra
