#include "processor/TonraProcessor.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/ContainerBuilder.h"
#include "editor/TonraDesign.h"
#include "editor/TonraEditor.h"
#include "presets/PresetManager.h"
#include "presets/PresetParser.h"

#include <TonraFactoryData.h>

TonraProcessor::TonraProcessor(DSPKernel* kernel_, std::string productId_, PresetManager* presetManager_,
                               const BusesProperties& buses)
    : EffectProcessor(kernel_, std::move(productId_), presetManager_, buses)
{
}

juce::AudioProcessorEditor* TonraProcessor::createEditor()
{
    return new TonraEditor(*this, new TonraDesign(), new ContainerBuilder());
}

TonraProcessor* TonraProcessor::create()
{
    auto* kernel = new TonraDSPKernel();
    PresetManager::PresetsBinData archive { TonraFactoryData::FactoryPresets_zip,
                                            (size_t) TonraFactoryData::FactoryPresets_zipSize };
    auto* presets = new PresetManager("tnprs", archive, "Default", new PresetParser());
    const auto buses = juce::AudioProcessor::BusesProperties()
                           .withInput("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput("Output", juce::AudioChannelSet::stereo(), true);
    return new TonraProcessor(kernel, TONRA_PRODUCT_ID, presets, buses);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return TonraProcessor::create();
}
