#include "editor/PluginDesign.h"

#include "editor/lookandfeel/Quarvo.h"

PluginDesign::~PluginDesign() = default;

juce::Colour PluginDesign::getCustomColorForModulationDestination(std::string name)
{
    return name == "None" ? Quarvo::background : Quarvo::white;
}

void PluginDesign::build(std::string productId_)
{
    productId = std::move(productId_);
    uiStack = getUiStack();
    uiSettings = getUiSettings();
}
