#include "editor/TonraEditor.h"

#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"
#include "parameters/TonraParameterList.h"

TonraEditor::TonraEditor(PluginProcessor& processor_, PluginDesign* design_, ContainerBuilder* builder_)
    : Editor(processor_, design_, builder_)
{
    configureControls();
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
