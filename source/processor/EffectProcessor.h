#pragma once

#include "processor/MidiProcessor.h"

namespace tonra
{
// Hands the host's bus channels to an effect kernel, which processes them in
// place. Audio thread; the buffer lists are built once in the constructor.
class EffectProcessor : public MidiProcessor
{
public:
    EffectProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                    const BusesProperties& buses);

    bool hasKeyboard() override { return false; }
    bool supportsMPE() const override { return false; }
    void process(juce::AudioBuffer<float>& buffer, unsigned long frameCount, unsigned long startSample) override;

protected:
    std::vector<BufferList> inputLists;
    std::vector<BufferList> outputLists;
    std::vector<BufferList*> inputBufferLists;
    std::vector<BufferList*> outputBufferLists;
};
} // namespace tonra
