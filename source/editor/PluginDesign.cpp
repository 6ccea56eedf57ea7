#include "editor/PluginDesign.h"

#include "editor/DesignColours.h"

PluginDesign::~PluginDesign() = default;

juce::Colour PluginDesign::getCustomColorForModulationDestination(std::string name)
{
    return name == "None" ? TonraColours::background : TonraColours::white;
}

void PluginDesign::build(std::string productId_)
{
    productId = std::move(productId_);
    uiStack = getUiStack();
    uiSettings = getUiSettings();
}
