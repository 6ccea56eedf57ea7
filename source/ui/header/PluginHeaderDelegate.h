#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tonra
{
class Preset;
class PresetDirectory;

// What the header asks of its owner (the editor). A header without a
// delegate drops every request.
class PluginHeaderDelegate
{
public:
    virtual ~PluginHeaderDelegate() = default;

    virtual void onPresetDirectorySelected(PresetDirectory* directory) = 0;
    virtual void onPresetSelected(Preset* preset) = 0;
    virtual void savePreset(Preset* preset) = 0;
    virtual void savePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    virtual void deletePreset(Preset* preset) = 0;
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void onSearchStringChanged(juce::String text) = 0;
    virtual void onPresetFav(Preset* preset) = 0;
    virtual void onRandomize() = 0;
    virtual void onUndo() = 0;
    virtual void onRedo() = 0;
    // The browser was just hidden by a click on the preset name.
    virtual void onPresetBrowserOpened() = 0;
};
} // namespace tonra
