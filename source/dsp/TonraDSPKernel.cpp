#include "dsp/TonraDSPKernel.h"

#include <cstdlib>
#include <cstring>

TonraDSPKernel::TonraDSPKernel()
{
    allocParameters(new TonraParameterList());
    initParameters();
}

void TonraDSPKernel::setup()
{
    FilterDSPKernel::setup();
}

void TonraDSPKernel::updateParameter(unsigned long index, float value)
{
    if (index == TonraParam::Fine)
        static_cast<TonraParameterList*>(parameters)->pitchParameter->fine.store(value != 0.0f);
}

void TonraDSPKernel::process(unsigned long frameCount, unsigned long startSample, long bus)
{
    MidiKernel::process(frameCount, startSample, bus);
    parameters->checkOutBuffers(frameCount, &parameterBuffers);
    if (bus < 0 || size_t(bus) >= inputBuffers.size() || size_t(bus) >= outputBuffers.size())
        return;
    BufferList* in = inputBuffers[size_t(bus)];
    BufferList* out = outputBuffers[size_t(bus)];
    if (in == nullptr || out == nullptr)
        return;
    for (int c = 0; c < BufferList::maxChannels; ++c)
        if ((*in)[c] != nullptr && (*out)[c] != nullptr && (*in)[c] != (*out)[c])
            std::memcpy((*out)[c] + startSample, (*in)[c] + startSample, frameCount * sizeof(float));
}

namespace
{
float draw()
{
    return float(std::rand()) * 4.656612873077393e-10f;
}
} // namespace

float TonraDSPKernel::getFineTunedRandomize(std::map<int, float>, int index, float value)
{
    using namespace TonraParam;
    switch (index)
    {
        case DryWet:
            return (std::rand() % 3) == 0 ? 100.0f : 30.0f + 70.0f * draw();
        case OutputGain:
            return -3.0f + 3.0f * draw();
        case PitchShiftingMode:
            return (std::rand() & 3) != 0 ? 0.0f : 1.0f;
        case Pitch:
        case Stereo:
            return (std::rand() & 1) == 1 ? 0.0f : value;
        case Fine:
            return (std::rand() % 6) == 0 ? 1.0f : 0.0f;
        case Formant:
        case VibratoAmount:
            return (std::rand() % 3) == 0 ? value : 0.0f;
        case UnisonVoiceCount:
            return (std::rand() % 3) == 0 ? value : 1.0f;
        default:
            return value;
    }
}
