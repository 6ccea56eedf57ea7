#pragma once

#include "editor/containers/UIContainer.h"

#include <string>
#include <vector>

namespace tonra
{
// Turns a parameter and its design record into the container that shows it.
// Products with further container kinds derive from it.
class ContainerBuilder
{
public:
    virtual ~ContainerBuilder() = default;

    // A new container owned by the caller, or none for a kind this product does not show.
    virtual UIContainer* build(ParameterBase* parameter, std::string title, int type,
                               std::vector<ParameterBase*> linkedParameters, std::vector<std::string> labels,
                               std::vector<juce::Colour> colours);
};
} // namespace tonra
