/*
 * Builds the browser's directories: fixed ones whose names come from their type, and pack folders
 * named after the folder in upper case, so folder "Bass" becomes "BASS".
 */
#include "presets/PresetDirectory.h"

namespace tonra
{
namespace
{
juce::String fixedName(PackInfo::DirectoryType type, juce::String name)
{
    switch (type)
    {
        case PackInfo::ALL: return "ALL";
        case PackInfo::USER: return "USER";
        case PackInfo::FAVOURITES: return "FAVOURITES";
        // Only a pack keeps the name it was given.
        case PackInfo::pack: break;
    }
    return name;
}
} // namespace

PresetDirectory::PresetDirectory(PackInfo::DirectoryType type, juce::String name_)
    : PresetObject(fixedName(type, std::move(name_)), directoryKind)
{
    info.directoryType = type;
}

PresetDirectory::PresetDirectory(const juce::File& folder)
    : PresetObject(folder.getFileName().toUpperCase(), directoryKind, folder)
{
    info.directoryType = PackInfo::pack;
}
} // namespace tonra
