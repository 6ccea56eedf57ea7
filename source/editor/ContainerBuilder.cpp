/*
 * Maps a design's container kind to a new container for the parameter. Slider, knob, on/off and
 * radio containers take the parameter cast to Parameter, which is null if it is not one. Dropdown
 * lists take the base pointer as is. Linked parameters go unused, and unknown kinds return null.
 */
#include "editor/ContainerBuilder.h"

#include "editor/containers/DropdownListContainer.h"
#include "editor/containers/OnOffContainer.h"
#include "editor/containers/RadioContainer.h"
#include "editor/containers/SliderContainer.h"

namespace tonra
{
UIContainer* ContainerBuilder::build(ParameterBase* parameter, std::string title, int type,
                                     std::vector<ParameterBase*>, std::vector<std::string> labels,
                                     std::vector<juce::Colour> colours)
{
    auto* p = dynamic_cast<Parameter*>(parameter);
    switch (type)
    {
        case ContainerType::Slider:
            return new SliderContainer(p, std::move(title), false, std::move(labels));
        case ContainerType::Knob:
            // The only linked kind a knob takes is an activity indicator, which
            // no parameter of this product feeds.
            return new KnobContainer(p, std::move(title), false, std::move(labels));
        case ContainerType::OnOff:
            return new OnOffContainer(p, std::move(title), std::move(labels));
        case ContainerType::Radio:
            return new RadioContainer(p, std::move(title), std::move(labels));
        case ContainerType::DropdownList:
            return new DropdownListContainer(parameter, std::move(title), std::move(labels), std::move(colours));
        default:
            return nullptr;
    }
}
} // namespace tonra
