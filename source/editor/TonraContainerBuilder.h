#pragma once

#include "editor/ContainerBuilder.h"

namespace tonra
{
// The framework's containers plus this product's keyboard of note switches.
class TonraContainerBuilder : public ContainerBuilder
{
public:
    UIContainer* build(ParameterBase* parameter, std::string title, int type, std::vector<ParameterBase*> linkedParameters,
                       std::vector<std::string> labels, std::vector<juce::Colour> colours) override;
};
} // namespace tonra
