#pragma once

#include "processor/PluginProcessor.h"

namespace tonra
{
// MIDI routing to the kernel and, for plug-ins with an on-screen keyboard, to
// the keyboard. Audio thread, like processBlock.
class MidiProcessor : public PluginProcessor
{
public:
    // Receives what the kernel hears, for an on-screen keyboard.
    class KeyboardListener
    {
    public:
        virtual ~KeyboardListener() = default;
        virtual void noteOn(int note) = 0;
        virtual void noteOff(int note) = 0;
        virtual void pitchWheel(float value) = 0;
        virtual void modulationWheel(float value) = 0;
    };

    MidiProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                  const BusesProperties& buses);

    bool hasKeyboard() override { return true; }
    bool supportsMPE() const override { return true; }
    void handleMidiMessages(const std::vector<juce::MidiMessage>& messages) override;
    void process(juce::AudioBuffer<float>& buffer, unsigned long frameCount, unsigned long startSample) override;
    void midiPanic() override;
    void checkOutMidiEvents(juce::MidiBuffer& out) override;
    virtual void xAxisValueChanged(float) {}
    virtual void yAxisValueChanged(float) {}
    virtual bool hasAudioOutput() { return false; }

    KeyboardListener* keyboardListener = nullptr;

protected:
    std::unique_ptr<BufferList> instrumentOutputs;
};
} // namespace tonra
