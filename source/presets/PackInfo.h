#pragma once

#include <juce_core/juce_core.h>

namespace tonra
{
// What a preset directory says about itself: its kind and, for packs, the
// texts of its "packInfo.plist".
struct PackInfo
{
    enum DirectoryType : int
    {
        ALL = 0,
        USER = 1,
        FAVOURITES = 2,
        pack = 3,
    };

    DirectoryType directoryType = ALL;
    juce::String packName;
    juce::String packDescription;
    juce::URL webUrl;
};
} // namespace tonra
