/*
 * Base for the DSP kernels: it owns the ParameterList, turns host values into each parameter's
 * internal form and back, and supplies a private random generator for randomize(). A child calls
 * allocParameters() at the start of its constructor and initParameters() at its end; init() aborts
 * unless both ran. During processing, process() first applies any pending jump or clear request,
 * then prepares the parameters on bus 0.
 */
#include "kernel/DSPKernel.h"

#include "parameters/GenericTemplates.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace tonra
{
namespace
{
[[noreturn]] void contractViolation(const char* message)
{
    std::fprintf(stderr, "DSPKernel: %s\n", message);
    std::abort();
}
} // namespace

DSPKernel::DSPKernel()
{
    // A generator of the kernel's own, seeded from the clock and where the
    // kernel lives: a guest in a host's process leaves the process-wide
    // generator alone.
    const auto now = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // The "| 1" keeps the state nonzero, since xorshift never leaves a zero state.
    randomState = (now ^ (uint64_t(reinterpret_cast<uintptr_t>(this)) << 16)) | 1u;
}

uint32_t DSPKernel::random()
{
    // xorshift64*: plenty for choosing settings, and it never touches
    // anything outside this kernel.
    randomState ^= randomState >> 12;
    randomState ^= randomState << 25;
    randomState ^= randomState >> 27;
    return uint32_t((randomState * 0x2545F4914F6CDD1DULL) >> 32);
}

float DSPKernel::randomUnit()
{
    // Shifting leaves 31 bits, so the result runs from 0 up to just under 1.
    return float(random() >> 1) * 4.656612873077393e-10f; // 2^-31
}

DSPKernel::~DSPKernel()
{
    // The kernel owns the list handed to allocParameters().
    delete parameters;
}

float DSPKernel::getFineTunedRandomize(std::map<int, float>, int, float value)
{
    // Returns the value unchanged. `chosen` holds the values already picked for earlier parameters
    // in the same randomize() pass.
    return value;
}

void DSPKernel::allocParameters(ParameterList* list)
{
    // Repeated calls keep the first list.
    if (parametersAlloc)
        return;
    parameters = list;
    const size_t count = list->getCount();
    feedbackFlags.assign(count, 0);
    feedbackBuffers.assign(count, {});
    for (size_t i = 0; i < count; ++i)
    {
        auto* p = list->parametersByIndex[i];
        if (p == nullptr)
            contractViolation("Parameter not setted.");
        // Only a Parameter with feedbackLength of at least 1 gets a zeroed buffer; every other
        // entry stays empty.
        if (auto* dsp = dynamic_cast<Parameter*>(p); dsp != nullptr && dsp->feedbackLength >= 1)
            feedbackBuffers[i].assign(dsp->feedbackLength, 0.0f);
    }
    parametersAlloc = true;
}

void DSPKernel::initParameters()
{
    if (parametersInit)
        return;
    for (auto* p : parameters->dspParameters)
    {
        startRamp((unsigned long) p->index, p->defaultValue, (unsigned long) rampFrames);
        p->init();
    }
    parametersInit = true;
}

void DSPKernel::init(int channels, double rate)
{
    if (!parametersAlloc || !parametersInit)
        contractViolation("You should call allocParameters() at the beginning of child constructor and "
                          "initParameters() at the end of child constructor.");

    channelCount = channels;
    // The rate is rounded through float, so sampleRate matches the float arithmetic below.
    sampleRate = double(float(rate));
    const float half = float(rate) * 0.5f;
    if (nyquist != half)
    {
        nyquist = half;
        inverseNyquist = 1.0f / nyquist;
    }
    // The factor is just under 0.02, so 48000 Hz gives 959 frames and 44100 Hz gives 881.
    rampFrames = (uint64_t) std::floor(rate * 0.019999999552965164);
    parameters->rampFrames = rampFrames;
}

void DSPKernel::startRamp(unsigned long index, float value, unsigned long frames)
{
    Parameter* p = parameters->getDSPParameter(int(index));
    const float s = p->scale;
    const float lo = p->minValue * s;
    const float hi = p->maxValue * s;

    // Unramped parameters are set at once: NaN becomes the top of the scaled range, and the value
    // is clamped. updateParameter gets the unscaled host value.
    if (p->hasFlag(NoRamp))
    {
        float v = value * s;
        if (std::isnan(v))
            v = hi;
        if (v > hi)
            v = hi;
        if (v < lo)
            v = lo;
        p->setValue(v, 0);
        updateParameter(index, value);
        return;
    }

    if (frames < rampFrames)
        frames = (unsigned long) rampFrames;

    // For listed values, the host value picks an entry by rounding, clamped to 0..maxValue.
    // currentIndex keeps the unrounded value, clamped the same way: 2.6 with maxValue 3 ramps to
    // values[3] and stores 2.6.
    if (!p->values.empty())
    {
        long i = std::lround(value);
        const long top = long(p->maxValue);
        if (i > top)
            i = top;
        if (i < 0)
            i = 0;
        float current = std::min(value, p->maxValue);
        if (!(current >= 0.0f))
            current = 0.0f;
        p->currentIndex.store(current, std::memory_order_relaxed);
        p->setValue(p->values.at((size_t) i), frames);
        return;
    }

    // Logarithmic frequencies are ramped in note space, clamped to the notes of minValue and
    // maxValue.
    if (p->unit == ParameterUnit::Frequency && !p->hasFlag(LinearFrequency))
    {
        const float nLo = GenericTemplates::frequencyToNote(p->minValue);
        const float nHi = GenericTemplates::frequencyToNote(p->maxValue);
        const float v = std::clamp(GenericTemplates::frequencyToNote(value), nLo, nHi);
        p->setValue(v, frames);
        return;
    }

    float v = value * s;
    if (std::isnan(v))
        v = hi;
    p->setValue(std::clamp(v, lo, hi), frames);
}

float DSPKernel::getParameter(unsigned long index)
{
    Parameter* p = parameters->getDSPParameter(int(index));
    if (!p->values.empty())
        return p->currentIndex.load(std::memory_order_relaxed);
    const float stored = p->getUIValue();
    if (p->unit == ParameterUnit::Frequency && !p->hasFlag(LinearFrequency))
    {
        // Notes outside this band return 0 or a fixed very large value instead of going through
        // noteToFrequency.
        if (stored <= -1500.0f)
            return 0.0f;
        if (stored > 1499.0f)
            return 3.282408e38f;
        return GenericTemplates::noteToFrequency(stored);
    }
    return stored / p->scale;
}

void DSPKernel::settleRequests()
{
    // exchange() consumes each request, so it acts once however often it was made. A jump runs
    // before a clear.
    if (jumpRequested.exchange(false, std::memory_order_acq_rel))
        for (auto* p : parameters->dspParameters)
            p->init();
    if (clearRequested.exchange(false, std::memory_order_acq_rel))
        clear();
}

void DSPKernel::process(unsigned long, unsigned long, long bus)
{
    settleRequests();
    if (bus == 0)
        parameters->prepareParameters();
}

void DSPKernel::handleMIDIEvent(unsigned char*, long long, long long)
{
}

std::vector<std::pair<Parameter*, float>> DSPKernel::randomize()
{
    // Only requests a clear, which the next process() call performs. The chosen values are
    // returned, not applied.
    requestClear();
    const auto skip = parameters->getUnrandomizable();
    std::map<int, float> chosen;
    std::vector<std::pair<Parameter*, float>> result;

    for (auto* p : parameters->dspParameters)
    {
        bool skipped = false;
        for (auto s : skip)
            skipped = skipped || s == (uint64_t) p->index;
        if (skipped)
            continue;

        float v;
        if (p->unit == ParameterUnit::OnOff)
        {
            // 499 of the 1000 possible remainders give on.
            v = (random() % 1000) > 500 ? 1.0f : 0.0f;
        }
        else
        {
            const float r = randomUnit();
            if (p->curve != nullptr)
                v = GenericTemplates::map(p->curve, p->minValue, p->maxValue, r);
            else
                v = r * (p->maxValue - p->minValue) + p->minValue;
            if (p->unit == ParameterUnit::Integer)
                v = std::round(v);
        }
        v = getFineTunedRandomize(chosen, p->index, v);
        chosen[p->index] = v;
        result.emplace_back(p, v);
    }
    return result;
}
} // namespace tonra
