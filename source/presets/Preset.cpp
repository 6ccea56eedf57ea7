/*
 * Keeps a preset's list of directory names and its directory's non-owning `presets` list in step:
 * construction appends the preset there, destruction removes it, and setFavorite toggles the
 * "FAVOURITES" name that filtering looks for.
 */
#include "presets/Preset.h"

#include "presets/PresetDirectory.h"

#include <algorithm>

namespace tonra
{
Preset::Preset(juce::String name_, Kind source_, PresetDirectory* directory_, juce::File file_, int archiveIndex_,
               std::vector<juce::String> categories_)
    : PresetObject(std::move(name_), presetKind, std::move(file_)),
      source(source_),
      directory(directory_),
      categories(std::move(categories_)),
      archiveIndex(archiveIndex_)
{
    // Every preset lists under ALL; a default preset lists nowhere else, and a directory named ALL
    // is not added twice.
    directoryNames.push_back("ALL");
    if (source != Kind::Default && directory != nullptr && directory->name != "ALL")
        directoryNames.push_back(directory->name);

    if (directory != nullptr)
        directory->presets.push_back(this);
}

Preset::~Preset()
{
    if (directory != nullptr)
    {
        auto& list = directory->presets;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void Preset::setFavorite(bool favorite)
{
    isFavorite = favorite;
    directoryNames.erase(std::remove(directoryNames.begin(), directoryNames.end(), juce::String("FAVOURITES")),
                         directoryNames.end());
    if (favorite)
        directoryNames.push_back("FAVOURITES");
}
} // namespace tonra
