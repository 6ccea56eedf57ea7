/*
 * Implements the processor declared alongside. It builds the kernel, the preset manager and the
 * stereo buses for every format, supplies the editor, and keeps the formant following the pitch
 * while LINK is on. applyParameterRules works out the formant value. On the message thread,
 * moveFormant applies it at once as a host gesture. On any other thread, the kernel takes the
 * value directly, and timerCallback later moves the host parameter using the value left in the two
 * atomics.
 */
#include "processor/TonraProcessor.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/TonraContainerBuilder.h"
#include "editor/TonraDesign.h"
#include "editor/TonraEditor.h"
#include "presets/PresetManager.h"
#include "parameters/TonraParameterList.h"
#include "presets/PresetParser.h"

#include <TonraFactoryData.h>

#include <cmath>

namespace tonra
{
TonraProcessor::TonraProcessor(DSPKernel* kernel_, std::string productId_, PresetManager* presetManager_,
                               const BusesProperties& buses)
    : EffectProcessor(kernel_, std::move(productId_), presetManager_, buses)
{
}

juce::AudioProcessorEditor* TonraProcessor::createEditor()
{
    return new TonraEditor(*this, new TonraDesign(), new TonraContainerBuilder());
}

void TonraProcessor::applyParameterRules(int index, float value)
{
    using namespace TonraParam;
    float formant = 0.0f;
    if (index == Link)
    {
        // Any LINK value that rounds to 0 counts as off.
        if (std::round(value) == 0.0f)
            return; // switching LINK off leaves the formant where it is
        // Turning LINK on snaps the formant to the current pitch, converted from the host's 0..1
        // range into the pitch's own units.
        formant = getHostParameter(Pitch)->convertFrom0to1(getHostParameter(Pitch)->getValue());
    }
    else if (index == Pitch)
    {
        // Link's host value is normalised, so anything below one half means off.
        if (getHostParameter(Link)->getValue() < 0.5f)
            return;
        formant = value;
    }
    else
    {
        return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        moveFormant(formant);
        return;
    }
    // The kernel moves now, so the sound follows at once without waiting for the timer.
    kernel->setParameter(Formant, formant);
    // The value is stored before the flag, and the flag uses release order, so a timer that sees
    // the flag also sees this value. A second change before the timer runs overwrites the first,
    // so only the latest is applied.
    pendingFormant.store(formant, std::memory_order_relaxed);
    formantPending.store(true, std::memory_order_release);
}

void TonraProcessor::moveFormant(float semitones)
{
    auto* formant = getHostParameter(TonraParam::Formant);
    const float target = formant->convertTo0to1(semitones);
    // Skipping an unchanged value avoids an empty gesture and a needless host notification, for
    // example when LINK is switched on while the formant already matches the pitch.
    if (formant->getValue() == target)
        return;
    formant->beginChangeGesture();
    formant->setValueNotifyingHost(target);
    formant->endChangeGesture();
}

void TonraProcessor::timerCallback()
{
    // exchange reads the flag and clears it in one step, so a value posted after this point raises
    // the flag again and is applied on the next tick.
    if (formantPending.exchange(false, std::memory_order_acquire))
        moveFormant(pendingFormant.load(std::memory_order_relaxed));
    EffectProcessor::timerCallback();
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

float TonraProcessor::valueOfUnnamedParameter(const Parameter& p)
{
    // This depends on the order of TonraParam: every index from Reference upward takes its
    // default.
    if (p.index >= TonraParam::Reference)
        return p.defaultValue;
    return PluginProcessor::valueOfUnnamedParameter(p);
}
} // namespace tonra

// The plug-in formats' wrappers find the processor through this one global
// entry point; everything else of ours lives in the namespace tonra.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return tonra::TonraProcessor::create();
}
