#include "PresetTestSupport.h"

#include "presets/ResourcesManager.h"

#include <gtest/gtest.h>

using namespace presettest;

TEST(AppProperties, KeepsTheFavouritesInACompressedSettingsFileSharedByInstances)
{
    ScopedFolders folders;
    const auto file = folders.settings().getChildFile("QUARVO Tonra.settings");
    EXPECT_EQ(AppProperties::defaultSettingsFile(), file);

    AppProperties first;
    AppProperties second;
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(second.retrieveFavoritePresets(), "");

    first.saveFavoritePresets("FACTORY/CHIPMUNK\nUSER/MINE\n");
    EXPECT_EQ(second.retrieveFavoritePresets(), "FACTORY/CHIPMUNK\nUSER/MINE\n");

    // An emptied list is stored as such.
    second.saveFavoritePresets("");
    EXPECT_EQ(first.retrieveFavoritePresets(), "");

    // Stored compressed, not as readable XML.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    EXPECT_FALSE(bytes.toString().contains("FACTORY"));

    // A new instance finds what an earlier one left.
    first.saveFavoritePresets("FACTORY/PHASY\n");
    AppProperties later;
    EXPECT_EQ(later.retrieveFavoritePresets(), "FACTORY/PHASY\n");
}

TEST(AppProperties, AnUnreadableSettingsFileGivesNoFavourites)
{
    ScopedFolders folders;
    writeFile(folders.settings().getChildFile("QUARVO Tonra.settings"), "\x01\x02 not a settings file");
    AppProperties settings;
    EXPECT_EQ(settings.retrieveFavoritePresets(), "");
}

TEST(ResourcesManager, UserFoldersLiveUnderTheRedirectedDocumentsFolder)
{
    ScopedFolders folders;
    EXPECT_EQ(ResourcesManager::getUserDirectory("Presets"), folders.userPresets());
    EXPECT_TRUE(folders.userPresets().isDirectory());
    EXPECT_EQ(ResourcesManager::getUserDirectory(""), folders.olderLocation());
    // The system-wide pack folder is never created by the plug-in.
    EXPECT_EQ(ResourcesManager::getResourcesDirectory("Presets"), juce::File());
    EXPECT_FALSE(folders.root.getChildFile("Resources").exists());
}
