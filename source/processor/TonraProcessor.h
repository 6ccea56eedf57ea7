#pragma once

#include "processor/EffectProcessor.h"

// This plug-in's processor: the effect frame plus its editor.
class TonraProcessor : public EffectProcessor
{
public:
    TonraProcessor(DSPKernel* kernel, std::string productId, PresetManager* presetManager,
                   const BusesProperties& buses);

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void parameterChanged(const juce::String& id, float value) override { PluginProcessor::parameterChanged(id, value); }

    // The plug-in as every format creates it.
    static TonraProcessor* create();
};
