/*
 * Connects the host's buses to an effect kernel that processes in place. The constructor builds
 * one channel pointer list per bus, plus vectors of pointers to those lists. process fills the
 * lists with the block's channel pointers and runs the kernel once per output bus.
 */
#include "processor/EffectProcessor.h"

#include "kernel/FilterDSPKernel.h"

namespace tonra
{
EffectProcessor::EffectProcessor(DSPKernel* kernel_, std::string productId_, PresetManager* presetManager_,
                                 const BusesProperties& buses)
    : MidiProcessor(kernel_, std::move(productId_), presetManager_, buses)
{
    // The pointer vectors below point into these vectors, so they must never be resized after
    // construction.
    inputLists.resize((size_t) getBusCount(true));
    outputLists.resize((size_t) getBusCount(false));
    for (auto& list : inputLists)
        inputBufferLists.push_back(&list);
    for (auto& list : outputLists)
        outputBufferLists.push_back(&list);
}

void EffectProcessor::process(juce::AudioBuffer<float>& buffer, unsigned long frameCount, unsigned long startSample)
{
    const int inputChannels = getBusCount(true) > 0 ? getChannelCountOfBus(true, 0) : 0;
    const int outputChannels = getBusCount(false) > 0 ? getChannelCountOfBus(false, 0) : 0;
    // Output channels beyond the input channel count carry no input to process in place; they are
    // zeroed first. Example: mono in, stereo out clears channel 1.
    for (int c = inputChannels; c < outputChannels; ++c)
        buffer.clear(c, 0, buffer.getNumSamples());

    for (size_t i = 0; i < inputLists.size(); ++i)
    {
        auto bus = getBusBuffer(buffer, true, int(i));
        for (int c = 0; c < BufferList::maxChannels; ++c)
            inputLists[i][c] = c < bus.getNumChannels() ? bus.getWritePointer(c) : nullptr;
    }
    for (size_t i = 0; i < outputLists.size(); ++i)
    {
        auto bus = getBusBuffer(buffer, false, int(i));
        for (int c = 0; c < BufferList::maxChannels; ++c)
            outputLists[i][c] = (c < outputChannels && c < bus.getNumChannels()) ? bus.getWritePointer(c) : nullptr;
    }

    // Requires the kernel to be a FilterDSPKernel; the static cast is unchecked.
    auto* filterKernel = static_cast<FilterDSPKernel*>(kernel);
    filterKernel->setBuffers(inputBufferLists, outputBufferLists);
    for (size_t i = 0; i < outputLists.size(); ++i)
        kernel->process(frameCount, startSample, long(i));
}
} // namespace tonra
