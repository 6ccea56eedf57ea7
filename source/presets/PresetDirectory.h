#pragma once

#include "presets/PackInfo.h"
#include "presets/PresetObject.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tonra
{
class Preset;

// A column entry of the browser: ALL, USER, FAVOURITES or one pack.
// Owned by the preset library; `presets` is maintained by the presets
// themselves (see Preset) and owns nothing.
class PresetDirectory : public PresetObject
{
public:
    // ALL, USER and FAVOURITES always carry their fixed names; a pack keeps `name`.
    PresetDirectory(PackInfo::DirectoryType type, juce::String name);
    // A pack folder on disk, named after the folder in upper case.
    explicit PresetDirectory(const juce::File& folder);

    int presetCount() const { return int(presets.size()); }

    PackInfo info;
    juce::Image image;
    std::vector<Preset*> presets;
};
} // namespace tonra
