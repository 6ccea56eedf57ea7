#include "editor/TonraEditor.h"

#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "parameters/TonraParameterList.h"

#include <cmath>

TonraEditor::TonraEditor(PluginProcessor& processor_, PluginDesign* design_, ContainerBuilder* builder_)
    : Editor(processor_, design_, builder_)
{
    configureControls();
    linkOn = std::round(getParameterValue(TonraParam::Link)) != 0.0f;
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

void TonraEditor::parameterChanged(const juce::String& id, float value)
{
    Editor::parameterChanged(id, value);
    float x = 0.0f;
    if (idMatchesParameter(id, TonraParam::Link))
    {
        const bool on = std::round(value) != 0.0f;
        linkOn = on;
        if (!on)
            return;
        x = getParameterValue(TonraParam::Pitch);
    }
    else if (idMatchesParameter(id, TonraParam::Pitch))
    {
        if (!linkOn)
            return;
        x = value;
    }
    else
    {
        return;
    }
    pendingFormant = x;
    formantPending = true;
}

void TonraEditor::applyLink()
{
    if (!formantPending.exchange(false))
        return;
    const float x = pendingFormant.load();
    // The processor only marks a parameter the first time it is asked for one
    // the host has never reported; asking twice moves the formant now.
    setParameterValue(TonraParam::Formant, x, -1);
    setParameterValue(TonraParam::Formant, x, -1);
}

void TonraEditor::timerCallback()
{
    applyLink();
    Editor::timerCallback();
}
