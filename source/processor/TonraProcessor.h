#pragma once

#include "processor/EffectProcessor.h"

#include <atomic>

namespace tonra
{
// This plug-in's processor: the effect frame, its editor, and its one rule
// between parameters: while LINK is on, the formant follows the pitch. It holds
// with or without the editor, under automation and in the renderer; the editor
// only shows the result.
//
// Threads: a pitch or LINK change may arrive on any thread. On the message
// thread the Formant host parameter moves at once, inside the same undo step
// as the change that moved it. Elsewhere (host automation on the audio
// thread) the kernel's formant moves at once, and the wanted value is handed
// to the timer through atomics, which moves the host parameter.
class TonraProcessor : public EffectProcessor
{
public:
    TonraProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                   const BusesProperties& buses);

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void parameterChanged(const juce::String& id, float value) override { PluginProcessor::parameterChanged(id, value); }
    void applyParameterRules(int index, float value) override;
    // A state saved before the reference pitch and the note switches
    // existed (version 1.0.5) names none of them: they restore to their
    // defaults, so that the state sounds as it did.
    float valueOfUnnamedParameter(const Parameter& p) override;
    void timerCallback() override;

    // The plug-in as every format creates it.
    static TonraProcessor* create();

private:
    void moveFormant(float semitones);

    std::atomic<bool> formantPending { false };
    std::atomic<float> pendingFormant { 0.0f };
};
} // namespace tonra
