#pragma once

#include "presets/PresetObject.h"

#include <vector>

namespace tonra
{
class PresetDirectory;

// One loadable preset. It registers itself with its directory for as long as
// it lives, so a directory's list never holds a deleted preset.
//
// Threads: owned and changed by the preset library on the message thread;
// `categories` is set when the preset is scanned and never changes after.
class Preset : public PresetObject
{
public:
    enum class Kind : int
    {
        User = 1,     // a file in the user's preset folder (or the older location)
        Default = 2,  // the built-in default state
        Archived = 3, // an entry of the factory archive
        File = 4,     // a file in a pack folder on disk
    };

    Preset(juce::String name, Kind source, PresetDirectory* directory, juce::File file = {}, int archiveIndex = -1,
           std::vector<juce::String> categories = {});
    ~Preset() override;

    bool isUser() const { return source == Kind::User; }
    bool isDefault() const { return source == Kind::Default; }

    // Keeps "FAVOURITES" in directoryNames in step with the flag.
    void setFavorite(bool favorite);

    Kind source;
    PresetDirectory* directory;
    bool isFavorite = false;
    std::vector<juce::String> directoryNames;
    std::vector<juce::String> categories;
    int archiveIndex = -1;
};
} // namespace tonra
