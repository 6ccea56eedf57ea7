#pragma once

#include "editor/DesignRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tonra
{
class Page;
class PluginHeader;

// A product's editor described as data: pages of sections, columns of slots,
// one container kind per parameter, and the rules that grey or swap controls.
// The editor reads it once through build() and owns it from then on.
class PluginDesign
{
public:
    PluginDesign();
    virtual ~PluginDesign();

    // The design owns its groups, so a design that never reaches an editor
    // frees them too; the editor only reads and updates them.
    virtual std::vector<ParameterGroup*> getParameterGroups() { return {}; }
    virtual std::vector<MutableGroup*> getMutableGroups() { return {}; }
    virtual juce::Colour getCustomColorForModulationDestination(std::string name);
    virtual int getRefreshRate() { return 60; }
    virtual std::vector<Page*> getUiStack() = 0;
    virtual std::map<int, ParameterUISettings> getUiSettings() = 0;
    virtual juce::Image getSmallLogo() { return {}; }
    virtual juce::Image getTransparentLogo() { return {}; }
    virtual juce::XmlElement* getAppLogo() { return nullptr; }
    virtual std::vector<juce::String> getCategories() { return {}; }
    virtual bool showPresetPackInfo() { return false; }

    // Reads the pages and settings and creates the header; the editor calls
    // it once, before it reads anything else.
    void build(std::string productId);

    std::vector<Page*> uiStack;
    std::map<int, ParameterUISettings> uiSettings;
    std::unique_ptr<PluginHeader> header;
    std::string productId;
    int designWidth = 0;
    int designHeight = 0;
    float minScale = 1.0f;
    float maxScale = 1.0f;
};
} // namespace tonra
