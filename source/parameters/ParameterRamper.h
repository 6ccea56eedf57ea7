#pragma once

#include "parameters/BlockLength.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tonra
{
// Linear smoothing of one parameter towards its latest target.
//
// Threads: startRamp() may run on any thread (host automation, the message
// thread, the audio thread itself). It only publishes the new target and ramp
// length into one atomic word. The audio thread owns the ramp state (goal,
// slope, frames left, the output buffer) and takes the published request at
// the start of getAndStep(), so a change lands either before or after a
// block's checkout, never half-way through it. requestValue()/prepare() are
// the audio thread's own way of feeding a ramper from inside a DSP block.
// Construction and destruction happen on the thread that owns the kernel,
// while no audio runs.
class ParameterRamper
{
public:
    static constexpr unsigned long bufferLength = maxBlockFrames;

    ParameterRamper();
    explicit ParameterRamper(float v);

    float startRamp(float v, unsigned long frames, bool roundToInteger);
    void requestValue(float v);
    float* getAndStep(unsigned long frames, bool& changed);

    // Jump to the requested value with no ramp left.
    void init();
    // Back to what a new ramper holding v is: no ramp, nothing pending, no
    // change waiting for prepareIfChanged(). For the owner of the ramp (the
    // audio thread) while nothing else feeds it.
    void reset(float v);
    // ParameterValue::prepare(): restart the ramp when requestValue() changed it.
    void prepareIfChanged(unsigned long frames);

    float getRequestedValue() const { return requestedValue.load(std::memory_order_relaxed); }
    float getGoal() const { return goal; }
    unsigned long getSamplesRemaining() const { return (unsigned long) samplesRemaining; }
    unsigned long getLength() const { return bufferLength; }

private:
    void applyPending();

    std::atomic<float> requestedValue { 0.0f };
    float goal = 0.0f;
    float inverseSlope = 0.0f;
    uint64_t samplesRemaining = 0;
    std::atomic<int32_t> changeCounter { 0 };
    int32_t updateCounter = 0;
    bool bufferIsConstant = false;
    uint64_t constantLength = 0;

    // bit 63: a request is waiting; bits 32..62: ramp frames; bits 0..31: target bits
    std::atomic<uint64_t> pending { 0 };

    std::unique_ptr<float[]> buffer;
};
} // namespace tonra
