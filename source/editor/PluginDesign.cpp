/*
 * Default construction and the build step that fills a design's pages, per-parameter settings and
 * header from its virtual getters.
 */
#include "editor/PluginDesign.h"

#include "editor/lookandfeel/Quarvo.h"
#include "ui/header/PluginHeader.h"

namespace tonra
{
PluginDesign::PluginDesign() = default;
PluginDesign::~PluginDesign() = default;

juce::Colour PluginDesign::getCustomColorForModulationDestination(std::string name)
{
    // A destination named "None" gets the background colour, and any other gets white.
    return name == "None" ? Quarvo::background : Quarvo::white;
}

void PluginDesign::build(std::string productId_)
{
    // The product id is stored first, because the header is created with it.
    productId = std::move(productId_);
    uiStack = getUiStack();
    uiSettings = getUiSettings();
    header = std::make_unique<PluginHeader>(getAppLogo(), getSmallLogo(), getTransparentLogo(), getCategories(),
                                            showPresetPackInfo(), productId);
}
} // namespace tonra
