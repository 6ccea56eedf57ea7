/*
 * Declares the callbacks a preset browser makes for navigation, saving, deleting, filtering and
 * favourites. Presets and directories arrive as raw pointers, and names and category lists arrive
 * as copies.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tonra
{
class Preset;
class PresetDirectory;

// The browser's requests; the header implements them and passes them on.
class PresetBrowserDelegate
{
public:
    virtual ~PresetBrowserDelegate() = default;

    virtual void onPresetDirectorySelected(PresetDirectory* directory) = 0;
    virtual void onPresetSelected(Preset* preset) = 0;
    virtual void onSavePreset() = 0;
    // The name and categories come from the browser's save-as input and are passed on as they are.
    virtual void onSavePresetAs(juce::String name, std::vector<juce::String> categories) = 0;
    virtual void onDeletePreset() = 0;
    virtual void onSelectedCategoriesChanged(std::vector<juce::String> categories) = 0;
    virtual void onSearchStringChanged(juce::String text) = 0;
    virtual void onPresetFav(Preset* preset) = 0;
};
} // namespace tonra
