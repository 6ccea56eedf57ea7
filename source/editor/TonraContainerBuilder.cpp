/*
 * Adds the product's note keyboard to the generic container builder. The NoteKeyboard type gets a
 * NoteKeyboardContainer made from the parameter, title and linked parameters; labels and colours
 * are not used for it. Every other type is passed unchanged to ContainerBuilder::build. The
 * returned raw pointer belongs to the caller.
 */
#include "editor/TonraContainerBuilder.h"

#include "editor/TonraDesign.h"
#include "editor/containers/NoteKeyboardContainer.h"

namespace tonra
{
UIContainer* TonraContainerBuilder::build(ParameterBase* parameter, std::string title, int type,
                                          std::vector<ParameterBase*> linkedParameters, std::vector<std::string> labels,
                                          std::vector<juce::Colour> colours)
{
    if (type == TonraContainerType::NoteKeyboard)
        return new NoteKeyboardContainer(parameter, std::move(title), std::move(linkedParameters));
    return ContainerBuilder::build(parameter, std::move(title), type, std::move(linkedParameters), std::move(labels),
                                   std::move(colours));
}
} // namespace tonra
