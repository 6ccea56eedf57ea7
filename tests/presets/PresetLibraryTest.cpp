/*
 * Tests how PresetManager builds and uses the preset library: the initial list and directories,
 * loading and re-selecting presets, and host-state restore. It also covers name clashes with the
 * built-in default, filtering by directory, search text, category and favourite, and the text
 * format favourites are saved in. Most tests go through the Library helper, which sets up a
 * manager over a FakeProcessor. The fixture's ScopedFolders gives each test an empty user folder,
 * so only the files a test writes are there beside the factory archive. The last test builds a
 * manager without an archive and scans a pack folder on disk.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace tonra;

using namespace presettest;

namespace
{
// Each test gets a new ScopedFolders, redirecting the user and resource folders for that test
// only.
struct PresetLibrary : ::testing::Test
{
    ScopedFolders folders;
};

juce::StringArray directoryNames(const PresetManager& manager)
{
    juce::StringArray names;
    for (auto* d : manager.directories)
        names.add(d->name);
    return names;
}
} // namespace

TEST_F(PresetLibrary, StartsWithDefaultThenTheFactoryPresetsInNameOrderAndLoadsDefault)
{
    Library library;
    // The built-in default comes first, then the 22 factory presets sorted by upper-cased name.
    const juce::StringArray expected { "DEFAULT",
                                       "A 440",
                                       "CHIPMUNK",
                                       "CHORUS-LIKE",
                                       "COLOSSUS",
                                       "DEEP UNISON",
                                       "FAST CORRECTION",
                                       "FLAT HARMONY",
                                       "FLGN",
                                       "HIGHER FIFTH",
                                       "KIMCHI",
                                       "LOWER FIFTH CHOIR",
                                       "LOWER VOICE",
                                       "PHASY",
                                       "QUANT & VIB",
                                       "RADIOHEARS",
                                       "STEREOIZER",
                                       "SUPERMODEL",
                                       "TUNED DOUBLER",
                                       "VIBRATING TAIL",
                                       "VIBRATO",
                                       "WHISPERING SOULS",
                                       "WINEEERIE" };
    EXPECT_EQ(library.names(library.manager->presets), expected);
    EXPECT_EQ(directoryNames(*library.manager), juce::StringArray({ "ALL", "USER", "FAVOURITES", "FACTORY" }));
    EXPECT_TRUE(folders.userPresets().isDirectory());

    auto* current = library.manager->currentPreset;
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isDefault());
    EXPECT_EQ(current->directoryNames, std::vector<juce::String> { "ALL" });
    // Starting loads the default preset exactly once.
    EXPECT_EQ(library.processor.replaceCount, 1);
    EXPECT_FALSE(library.manager->isModified);
    EXPECT_EQ(library.manager->userDirectory->info.packName, "User Presets");

    auto* chipmunk = library.find("CHIPMUNK", Preset::Kind::Archived);
    ASSERT_NE(chipmunk, nullptr);
    EXPECT_EQ(chipmunk->directoryNames, (std::vector<juce::String> { "ALL", "FACTORY" }));
    // The factory directory holds all 22 factory presets; the built-in default is not among them.
    EXPECT_EQ(chipmunk->directory->presetCount(), 22);
}

TEST_F(PresetLibrary, APresetListingSomeParametersLeavesTheOthersAtTheirDefaults)
{
    writeFile(folders.userPresets().getChildFile("Partial.tnprs"),
              presetText("<key>Pitch</key><real>7</real><key>Scale</key><string>Chromatic</string>"));
    Library library;

    // The current state is far from the defaults: loading must not keep it.
    ASSERT_TRUE(library.manager->setPreset("Chipmunk", true));
    ASSERT_TRUE(library.manager->setPreset("partial", true));

    const auto defaults = makeDefaultState(library.processor.parameters);
    for (const auto& child : library.processor.state)
    {
        const auto id = child.getProperty("id").toString();
        if (id == "Pitch")
            EXPECT_EQ(double(child.getProperty("value")), 7.0);
        else if (id == "Scale")
            EXPECT_EQ(int(child.getProperty("value")), 0);
        else
            EXPECT_EQ(double(child.getProperty("value")), double(valueOf(defaults, id))) << id;
    }
}

TEST_F(PresetLibrary, SelectingTheCurrentPresetAgainDoesNotReloadIt)
{
    Library library;
    auto& manager = *library.manager;
    ASSERT_TRUE(manager.setPreset("chipmunk", true)); // any letter case finds it
    EXPECT_EQ(manager.currentPreset->name, "CHIPMUNK");
    EXPECT_FALSE(manager.isModified); // the load's own notifications do not count
    EXPECT_TRUE(manager.displayNeedsUpdate);

    const int loads = library.processor.replaceCount;
    // Marks the current preset as modified, as a parameter edit from the host would.
    manager.parameterHasChanged();
    // Selecting the current preset again returns false and loads nothing, and the modified flag
    // stays set.
    EXPECT_FALSE(manager.setPreset(manager.currentPreset));
    EXPECT_EQ(library.processor.replaceCount, loads);
    EXPECT_TRUE(manager.isModified);

    EXPECT_FALSE(manager.setPreset(static_cast<Preset*>(nullptr)));
    // A null preset or an unknown name returns false and leaves the current preset unchanged.
    EXPECT_FALSE(manager.setPreset("No Such Preset", true));
    EXPECT_EQ(manager.currentPreset->name, "CHIPMUNK");
}

TEST_F(PresetLibrary, RestoringAHostStateSelectsThePresetWithoutLoadingIt)
{
    Library library;
    auto& manager = *library.manager;
    const int loads = library.processor.replaceCount;

    // What the processor does with a restored "PresetName" and modified flag.
    manager.restoredPresetName = "Phasy";
    manager.isModified = true;
    // With false as the second argument the named preset is selected but not loaded, so the
    // processor state and the restored modified flag are kept.
    EXPECT_TRUE(manager.setPreset(manager.restoredPresetName, false));
    EXPECT_EQ(manager.currentPreset->name, "PHASY");
    EXPECT_EQ(manager.selectedPreset, manager.currentPreset);
    EXPECT_TRUE(manager.isModified);
    EXPECT_EQ(library.processor.replaceCount, loads);

    auto* before = manager.currentPreset;
    EXPECT_FALSE(manager.setPreset("Gone Preset", false));
    // An empty name is treated like an unknown one.
    EXPECT_FALSE(manager.setPreset("", false));
    EXPECT_EQ(manager.currentPreset, before);
    EXPECT_EQ(library.processor.replaceCount, loads);
}

TEST_F(PresetLibrary, AUserPresetNamedDefaultListsAfterTheBuiltInOne)
{
    Library library;
    auto& manager = *library.manager;
    ASSERT_TRUE(manager.setPreset("Chipmunk", true));
    // Saving a user preset named DEFAULT gives a second entry of that name.
    ASSERT_TRUE(manager.savePresetAs("DEFAULT", {}));

    const auto names = library.names(manager.presets);
    EXPECT_TRUE(manager.presets[0]->isDefault());
    // The search starts at index 1 and is case-sensitive, so it skips the built-in default at
    // index 0 and finds the user one.
    const int userDefault = names.indexOf("DEFAULT", false, 1);
    ASSERT_GT(userDefault, 0);
    EXPECT_TRUE(manager.presets[size_t(userDefault)]->isUser());
    // "DEFAULT" sorts right after "DEEP UNISON" because 'F' follows 'E' at the third letter.
    EXPECT_EQ(names[userDefault - 1], "DEEP UNISON"); // sorted among the others by name

    // A name lookup that matches both resolves to the built-in default, whose state equals the
    // default state.
    ASSERT_TRUE(manager.setPreset("Default", true));
    EXPECT_TRUE(manager.currentPreset->isDefault());
    EXPECT_TRUE(library.processor.state.isEquivalentTo(makeDefaultState(library.processor.parameters)));
}

TEST_F(PresetLibrary, FiltersByDirectorySearchTextAndCategory)
{
    writeFile(folders.userPresets().getChildFile("Soft Lead.tnprs"),
              presetText("<key>Categories</key><array><string>Vocal</string><string>lead</string></array>"));
    writeFile(folders.userPresets().getChildFile("Harsh.tnprs"),
              presetText("<key>Categories</key><array><string>fx</string></array>"));
    Library library;
    auto& manager = *library.manager;

    // Search text matches anywhere in the name: "sper" is found only inside WHISPERING SOULS.
    manager.searchText = "sper";
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "WHISPERING SOULS" }));
    manager.searchText = {};

    manager.selectedDirectory = library.manager->userDirectory;
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "HARSH", "SOFT LEAD" }));

    // With no directory selected, presets are filtered over the whole library.
    manager.selectedDirectory = nullptr;
    manager.selectedCategories = { "vocal" };
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "SOFT LEAD" }));
    manager.selectedCategories = { "Vocal" }; // categories are compared exactly, and stored in lower case
    EXPECT_TRUE(manager.filterPresets().empty());
    // A preset matches when it has any one of the selected categories.
    manager.selectedCategories = { "fx", "lead" };
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "HARSH", "SOFT LEAD" }));
    manager.selectedCategories.clear();

    for (auto* d : manager.directories)
        if (d->name == "FAVOURITES")
            manager.selectedDirectory = d;
    // The favourites directory is empty until presets are marked, and its content follows each
    // mark and unmark.
    EXPECT_TRUE(manager.filterPresets().empty());
    library.find("PHASY", Preset::Kind::Archived)->setFavorite(true);
    library.find("HARSH", Preset::Kind::User)->setFavorite(true);
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "HARSH", "PHASY" }));
    library.find("PHASY", Preset::Kind::Archived)->setFavorite(false);
    EXPECT_EQ(library.names(manager.filterPresets()), juce::StringArray({ "HARSH" }));
}

TEST_F(PresetLibrary, FavouritesAreWrittenAsDirectoryAndNameLines)
{
    Library library;
    auto& manager = *library.manager;
    library.find("PHASY", Preset::Kind::Archived)->setFavorite(true);
    library.find("CHIPMUNK", Preset::Kind::Archived)->setFavorite(true);
    ASSERT_TRUE(manager.savePresetAs("Mine", {}));
    library.find("MINE", Preset::Kind::User)->setFavorite(true);

    manager.saveFavoritePresets();
    // Each line is the upper-case directory name, a slash and the preset name; lines follow the
    // library's name order across directories.
    EXPECT_EQ(library.processor.savedFavourites, "FACTORY/CHIPMUNK\nUSER/MINE\nFACTORY/PHASY\n");

    // Reading marks exactly the listed presets; a line that does not split
    // into directory and name, or names another directory, marks nothing.
    manager.retrieveFavoritePresets("FACTORY/VIBRATO\nFACTORY/A/B\nUSER/PHASY\nFACTORY\n\n");
    for (auto* p : manager.presets)
        EXPECT_EQ(p->isFavorite, p->name == "VIBRATO") << p->name;
    auto* vibrato = library.find("VIBRATO", Preset::Kind::Archived);
    // Marking a favourite also adds FAVOURITES to the preset's directory names.
    EXPECT_EQ(vibrato->directoryNames, (std::vector<juce::String> { "ALL", "FACTORY", "FAVOURITES" }));
}

TEST_F(PresetLibrary, FavouritesSavedByOneInstanceAreSeenByAnotherAfterItReadsThemAgain)
{
    AppProperties settingsA;
    AppProperties settingsB;
    // Both settings objects use the one settings file, so the libraries share favourites only
    // through it.
    Library first(&settingsA);
    Library second(&settingsB);

    first.find("CHIPMUNK", Preset::Kind::Archived)->setFavorite(true);
    first.manager->saveFavoritePresets();
    // A save by one library does not change another's marks until that library reads the
    // favourites again.
    EXPECT_FALSE(second.find("CHIPMUNK", Preset::Kind::Archived)->isFavorite);

    second.processor.retrieveFavoritePresets();
    EXPECT_TRUE(second.find("CHIPMUNK", Preset::Kind::Archived)->isFavorite);

    // A third instance picks them up while it starts.
    Library third(&settingsA);
    // A library reads the shared favourites while it starts.
    EXPECT_TRUE(third.find("CHIPMUNK", Preset::Kind::Archived)->isFavorite);

    // An emptied list is not handed over: the other instance keeps its marks.
    first.find("CHIPMUNK", Preset::Kind::Archived)->setFavorite(false);
    first.manager->saveFavoritePresets();
    second.processor.retrieveFavoritePresets();
    // After the only favourite is removed the saved list is empty, and the other library keeps its
    // marks when it reads again.
    EXPECT_TRUE(second.find("CHIPMUNK", Preset::Kind::Archived)->isFavorite);
}

TEST_F(PresetLibrary, PackFoldersOnDiskListAsPacksWhenThereIsNoArchive)
{
    const auto packs = folders.root.getChildFile("Resources/Presets");
    writeFile(packs.getChildFile("Choirs/Big Hall.tnprs"),
              presetText("<key>UnisonVoiceCount</key><real>8</real>"
                         "<key>Categories</key><array><string>Choir</string></array>"));
    writeFile(packs.getChildFile("Choirs/packInfo.plist"),
              presetText("<key>PackName</key><string>Choirs</string>"
                         "<key>PackDescription</key><string>Many voices</string>"));
    writeFile(packs.getChildFile("Choirs/notes.txt"), "not a preset");

    FakeProcessor processor;
    // A manager for the "tnprs" extension with the default name "Default" and a preset parser.
    PresetManager manager("tnprs", "Default", new PresetParser());
    processor.manager = &manager;
    // No factory source is passed, so the pack folder on disk is scanned instead.
    manager.init(&processor, nullptr, makeDefaultState(processor.parameters));

    // The pack's folder name, upper-cased, becomes a directory after the three built-in ones.
    EXPECT_EQ(directoryNames(manager), juce::StringArray({ "ALL", "USER", "FAVOURITES", "CHOIRS" }));
    // The default and Big Hall: packInfo.plist supplies the pack's details and notes.txt is not a
    // preset, so neither is listed.
    ASSERT_EQ(manager.presets.size(), 2u);
    auto* hall = manager.presets[1];
    EXPECT_EQ(hall->name, "BIG HALL");
    EXPECT_EQ(hall->source, Preset::Kind::File);
    EXPECT_EQ(hall->directory->info.packDescription, "Many voices");
    // Its categories are there as soon as the library is: the scan reads them,
    // and no later pass rewrites them under a reader.
    EXPECT_EQ(hall->categories, std::vector<juce::String> { "choir" }); // the parser keeps them in lower case
    ASSERT_TRUE(manager.setPreset(hall));
    EXPECT_EQ(double(valueOf(processor.state, "UnisonVoiceCount")), 8.0);

    // Without a factory source and a default name nothing is loaded at start.
    FakeProcessor bare;
    PresetManager empty;
    bare.manager = &empty;
    empty.init(&bare, nullptr, makeDefaultState(bare.parameters));
    // The list still holds one entry, but with no default name given nothing becomes current or is
    // loaded.
    EXPECT_EQ(empty.presets.size(), 1u);
    EXPECT_EQ(empty.currentPreset, nullptr);
    // With no current preset the reported name is "Default".
    EXPECT_EQ(empty.getCurrentPresetName(), "Default");
    EXPECT_EQ(bare.replaceCount, 0);
}
