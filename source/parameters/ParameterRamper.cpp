/*
 * Rampers turn published targets into per-block sample buffers. startRamp() packs a target and a
 * ramp length into one atomic word, and getAndStep() on the audio thread swaps that word out,
 * restarts the linear ramp from the value reached so far and fills the buffer. requestValue() and
 * prepareIfChanged() offer a second route through a change counter. init() and reset() jump
 * straight to a value.
 */
#include "parameters/ParameterRamper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tonra
{
namespace
{
constexpr uint64_t pendingFlag = uint64_t(1) << 63;
constexpr uint64_t maxFrames = (uint64_t(1) << 31) - 1;

uint64_t packRequest(float target, unsigned long frames)
{
    uint32_t bits;
    std::memcpy(&bits, &target, sizeof bits);
    // Lengths above 2^31 - 1 frames are clamped, so the count fits bits 32..62 without reaching
    // the pending bit.
    const uint64_t f = std::min<uint64_t>(frames, maxFrames);
    return pendingFlag | (f << 32) | bits;
}
} // namespace

ParameterRamper::ParameterRamper() : buffer(new float[bufferLength]())
{
}

ParameterRamper::ParameterRamper(float v) : ParameterRamper()
{
    requestedValue.store(v);
    goal = v;
}

float ParameterRamper::startRamp(float v, unsigned long frames, bool roundToInteger)
{
    requestedValue.store(v, std::memory_order_relaxed);
    if (roundToInteger)
        v = std::round(v);
    // The rounded target is what gets ramped to, while requestedValue keeps the unrounded one.
    pending.store(packRequest(v, frames), std::memory_order_release);
    return v;
}

void ParameterRamper::requestValue(float v)
{
    if (v != requestedValue.load(std::memory_order_relaxed))
    {
        requestedValue.store(v, std::memory_order_relaxed);
        changeCounter.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ParameterRamper::prepareIfChanged(unsigned long frames)
{
    const int32_t c = changeCounter.load(std::memory_order_acquire);
    if (c != updateCounter)
    {
        updateCounter = c;
        // Rounding is off here. The counter only moves when requestValue() saw a different value,
        // so a repeated value starts no new ramp.
        startRamp(requestedValue.load(std::memory_order_relaxed), frames, false);
    }
}

void ParameterRamper::applyPending()
{
    // Taking the word and zeroing it in one step means a request published afterwards stays for
    // the next block instead of being lost.
    const uint64_t request = pending.exchange(0, std::memory_order_acq_rel);
    if ((request & pendingFlag) == 0)
        return;

    const uint32_t bits = uint32_t(request & 0xffffffffu);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    const uint64_t frames = (request >> 32) & maxFrames;

    if (frames > 0)
    {
        // Continue from wherever the running ramp has got to.
        const float current = float(samplesRemaining) * inverseSlope + goal;
        // The slope is stored as start minus goal per frame. From 0 to 1 over 4 frames it is
        // -0.25, and start works out as 4 * -0.25 + 1 = 0, giving 0, 0.25, 0.5, 0.75.
        inverseSlope = (current - v) / float(frames);
        samplesRemaining = frames;
        goal = v;
    }
    else
    {
        goal = v;
        inverseSlope = 0.0f;
        samplesRemaining = 0;
        // This forces the next getAndStep() to refill the buffer with the new goal, even when the
        // block length matches.
        bufferIsConstant = false;
    }
}

void ParameterRamper::reset(float v)
{
    // An explicit new value: whatever was pending before it is superseded.
    pending.store(0, std::memory_order_release);
    requestedValue.store(v, std::memory_order_relaxed);
    updateCounter = changeCounter.load(std::memory_order_acquire);
    goal = v;
    inverseSlope = 0.0f;
    samplesRemaining = 0;
    bufferIsConstant = false;
}

void ParameterRamper::init()
{
    // Land on the newest value published: a request another thread has
    // just made is taken, never dropped (it may have been published after
    // requestedValue was read, or before).
    const uint64_t request = pending.exchange(0, std::memory_order_acq_rel);
    goal = requestedValue.load(std::memory_order_relaxed);
    if ((request & pendingFlag) != 0)
    {
        const uint32_t bits = uint32_t(request & 0xffffffffu);
        std::memcpy(&goal, &bits, sizeof goal);
    }
    inverseSlope = 0.0f;
    samplesRemaining = 0;
    bufferIsConstant = false;
}

float* ParameterRamper::getAndStep(unsigned long frames, bool& changed)
{
    applyPending();
    // A block longer than the buffer gets only bufferLength values.
    frames = std::min(frames, bufferLength);
    float* out = buffer.get();

    if (samplesRemaining > 0)
    {
        const float start = float(samplesRemaining) * inverseSlope + goal;
        const float lo = std::min(start, goal);
        const float hi = std::max(start, goal);
        for (unsigned long i = 0; i < frames; ++i)
            out[i] = std::clamp(start - float(i) * inverseSlope, lo, hi);
        changed = true;
        samplesRemaining = samplesRemaining > frames ? samplesRemaining - frames : 0;
        bufferIsConstant = false;
    }
    else if (!bufferIsConstant || frames != constantLength)
    {
        std::fill(out, out + frames, goal);
        bufferIsConstant = true;
        constantLength = frames;
        changed = true;
    }
    return out;
}
} // namespace tonra
