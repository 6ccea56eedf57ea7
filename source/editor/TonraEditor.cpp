#include "editor/TonraEditor.h"

#include "dsp/TonraDSPKernel.h"
#include "editor/TonraDesign.h"
#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace tonra
{
TonraEditor::TonraEditor(PluginProcessor& processor_, PluginDesign* design_, ContainerBuilder* builder_)
    : Editor(processor_, design_, builder_)
{
    configureControls();

    if (auto* tonraDesign = dynamic_cast<TonraDesign*>(getDesign()))
        pitchPage = tonraDesign->getPitchPage();
    kernel = dynamic_cast<TonraDSPKernel*>(processor->getKernel());
    auto* list = processor->getKernel()->getParameters();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = processor->getTreeState().getRawParameterValue(juce::String(list->getDSPParameter(int(i))->id));
}

PitchPage::Tuning TonraEditor::currentTuning() const
{
    using namespace TonraParam;
    const auto value = [this](int i) { return values[(size_t) i] != nullptr ? values[(size_t) i]->load() : 0.0f; };
    PitchPage::Tuning t;
    t.key = (int) std::lround(value(Key));
    t.scale = (int) std::lround(value(Scale));
    t.notes = 0;
    for (int pc = 0; pc < 12; ++pc)
        if (std::lround(value(noteSwitch(pc))) != 0)
            t.notes |= 1u << pc;
    t.reference = value(Reference);
    t.correcting = std::lround(value(TuneState)) != 0 && value(TuneCorrection) > 0.0f;
    return t;
}

void TonraEditor::tick()
{
    Editor::tick();
    if (pitchPage != nullptr && kernel != nullptr)
        pitchPage->refresh(kernel->pitchFeed, currentTuning(), kernel->pitchFeedRate.load(std::memory_order_acquire));
}

void TonraEditor::configureControls()
{
    using namespace TonraParam;
    for (int i : { Fine, RealTime, Link })
        if (auto* c = getContainer(i))
            c->setDisplayTitle(false);
    if (auto* radio = dynamic_cast<RadioContainer*>(getContainer(PitchShiftingMode)))
    {
        radio->setIsHorizontal(true);
        radio->setDisplayTitle(false);
    }
    if (auto* stereo = dynamic_cast<SliderContainer*>(getContainer(Stereo)))
        stereo->setIsHorizontal(true, true);
    if (auto* dryWet = dynamic_cast<SliderContainer*>(getContainer(DryWet)))
        dryWet->setForceAdapt(true);
    for (int i : { Scale, Key })
        if (auto* list = dynamic_cast<DropdownListContainer*>(getContainer(i)))
            list->useArrows(false);
    if (auto* link = dynamic_cast<OnOffContainer*>(getContainer(Link)))
        link->setForceSquare(true);
}
} // namespace tonra
