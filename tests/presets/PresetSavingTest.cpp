/*
 * Tests saving, overwriting, deleting and rescanning user presets through the library's manager.
 * Each test gets its own ScopedFolders tree, and allFiles lists every file below its root, so a
 * test can tell that nothing stray, temporary or outside the folder was written. The cases cover
 * what a save writes and how it is listed, replacing a file by rename rather than in place,
 * refusing names that could leave the folder, deleting only user files, how the older location and
 * the user folder share a name, keeping the current preset and favourites across a rescan, and a
 * user folder that cannot be created.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tonra;

using namespace presettest;

namespace
{
struct PresetSaving : ::testing::Test
{
    // Every file below the test's root, as paths relative to it.
    juce::StringArray allFiles() const
    {
        juce::StringArray files;
        // The search is recursive, so files in every subfolder of the root count.
        for (const auto& f : folders.root.findChildFiles(juce::File::findFiles, true, "*"))
            files.add(f.getRelativePathFrom(folders.root));
        // A case-sensitive sort, so comparing two lists does not depend on the order the files
        // were found in.
        files.sort(false);
        return files;
    }

    ScopedFolders folders;
};
} // namespace

TEST_F(PresetSaving, SaveAsWritesTheCurrentStateAndListsItAsAUserPreset)
{
    Library library;
    auto& manager = *library.manager;
    // Values away from the defaults, so the reload at the end can tell them apart.
    setValue(library.processor.state, "Pitch", -5.0f);
    setValue(library.processor.state, "Scale", 3.0f);
    setValue(library.processor.state, "VibratoSpeed", 3.30037f);

    ASSERT_TRUE(manager.savePresetAs("My Voice", { "Vocal" }));
    const auto file = folders.userPresets().getChildFile("My Voice.tnprs");
    ASSERT_TRUE(file.existsAsFile());
    PresetParser parser;
    // The file must be byte for byte the parser's output for the same state and categories.
    EXPECT_EQ(file.loadFileAsString(),
              parser.presetFromValueTree(library.processor.state, &library.processor.parameters, { "Vocal" })
                  ->toString());

    auto* saved = library.find("MY VOICE", Preset::Kind::User);
    ASSERT_NE(saved, nullptr);
    // A saved preset is listed under ALL and USER, and its category is read back in lower case.
    EXPECT_EQ(saved->directoryNames, (std::vector<juce::String> { "ALL", "USER" }));
    EXPECT_EQ(manager.getCategories(saved), std::vector<juce::String> { "vocal" });

    // Loading it elsewhere gives the saved values back.
    ASSERT_TRUE(manager.setPreset("Chipmunk", true));
    ASSERT_TRUE(manager.setPreset("MY VOICE", true));
    EXPECT_EQ(double(valueOf(library.processor.state, "Pitch")), -5.0);
    EXPECT_EQ(int(valueOf(library.processor.state, "Scale")), 3);
    // Compared as text: 3.30037 has six significant digits, so it survives writing and reading
    // exactly.
    EXPECT_EQ(valueOf(library.processor.state, "VibratoSpeed").toString(), "3.30037");
}

TEST_F(PresetSaving, OverwritingReplacesTheFileInOneStepAndLeavesNothingBehind)
{
    Library library;
    auto& manager = *library.manager;
    ASSERT_TRUE(manager.savePresetAs("Take", {}));
    const auto target = folders.userPresets().getChildFile("Take.tnprs");
    const auto firstText = target.loadFileAsString();

    // A second name for the first file: rewriting the file in place would
    // change what it shows; renaming a new file over the name does not.
    const auto secondName = folders.root.getChildFile("first-take.bak");
    // A hard link gives the first file's contents a second name; ::link returns 0 on success.
    ASSERT_EQ(::link(target.getFullPathName().toRawUTF8(), secondName.getFullPathName().toRawUTF8()), 0);

    setValue(library.processor.state, "DryWet", 12.5f);
    ASSERT_TRUE(manager.savePresetAs("Take", {}));
    EXPECT_TRUE(target.loadFileAsString().contains("<real>12.5</real>"));
    // The second name still shows the first text, so the save wrote a new file and renamed it over
    // the old name.
    EXPECT_EQ(secondName.loadFileAsString(), firstText);

    secondName.deleteFile();
    // Exactly one file is left below the root, with no temporary file beside the preset.
    EXPECT_EQ(allFiles(), juce::StringArray("Documents/QUARVO/QUARVO Tonra/Presets/Take.tnprs"));
    // Another spelling of the same listed name replaces the file too.
    ASSERT_TRUE(manager.savePresetAs("take", {}));
    // The old file is gone and the new spelling is the name used on disk.
    EXPECT_EQ(allFiles(), juce::StringArray("Documents/QUARVO/QUARVO Tonra/Presets/take.tnprs"));
    const auto names = library.names(manager.presets);
    // The list holds one TAKE, because listed names are upper case.
    EXPECT_EQ(std::count(names.begin(), names.end(), juce::String("TAKE")), 1);
}

TEST_F(PresetSaving, NamesThatCouldLeaveTheFolderAreRefusedAndWriteNothing)
{
    Library library;
    auto& manager = *library.manager;
    const auto before = allFiles();
    const size_t listed = manager.presets.size();

    // Refused: empty or blank names, a leading space, dot names, path separators, control
    // characters, a colon, a question mark and over-long names. 201 one-byte characters are
    // refused while 200 pass, and 101 two-byte characters are refused as well, so as these cases
    // expect the limit counts UTF-8 bytes.
    const juce::String refused[] = { "",
                                     "   ",
                                     " padded",
                                     "..",
                                     ".",
                                     "../Escape",
                                     "../../../../tmp/evil",
                                     "a/b",
                                     "/absolute",
                                     "back\\slash",
                                     "dots..inside",
                                     ".hidden",
                                     "trailing.",
                                     "tab\tname",
                                     "new\nline",
                                     juce::String::charToString(0x7f) + "del",
                                     "colon:name",
                                     "what?",
                                     juce::String::repeatedString("x", 201),
                                     juce::String::repeatedString(juce::String::charToString(0x00e9), 101) };
    for (const auto& name : refused)
        EXPECT_FALSE(manager.savePresetAs(name, {})) << name;

    // Nothing was written anywhere below the root, and the list did not grow.
    EXPECT_EQ(allFiles(), before);
    EXPECT_EQ(manager.presets.size(), listed);
    // Looks in the root's parent, where "../Escape" would have landed.
    EXPECT_FALSE(folders.root.getParentDirectory().getChildFile("Escape.tnprs").exists());

    // Ordinary names, accents and symbols included, are kept as typed.
    const juce::String accepted[] = { "Quant & Vib", juce::String::fromUTF8("Ch\xc5\x93ur d'\xc3\xa9t\xc3\xa9"),
                                      "C# Lead (v2)", juce::String::repeatedString("y", 200) };
    for (const auto& name : accepted)
    {
        // Each accepted name becomes the file name unchanged and is listed in upper case.
        ASSERT_TRUE(manager.savePresetAs(name, {})) << name;
        EXPECT_TRUE(folders.userPresets().getChildFile(name + ".tnprs").existsAsFile()) << name;
        EXPECT_NE(library.find(name.toUpperCase(), Preset::Kind::User), nullptr) << name;
    }
}

TEST_F(PresetSaving, DeletingRemovesTheUserFileAndForgetsTheCurrentPreset)
{
    Library library;
    auto& manager = *library.manager;
    ASSERT_TRUE(manager.savePresetAs("Doomed", {}));
    ASSERT_TRUE(manager.setPreset("Doomed", true));
    // A user preset and an archived one are both marked, so the test can see which mark survives
    // the delete.
    library.find("DOOMED", Preset::Kind::User)->setFavorite(true);
    library.find("PHASY", Preset::Kind::Archived)->setFavorite(true);

    // Deleting removes the file and the listed preset, and clears both the current and selected
    // pointers to it.
    ASSERT_TRUE(manager.deletePreset(library.find("DOOMED", Preset::Kind::User)));
    EXPECT_FALSE(folders.userPresets().getChildFile("Doomed.tnprs").exists());
    EXPECT_EQ(library.find("DOOMED", Preset::Kind::User), nullptr);
    EXPECT_EQ(manager.currentPreset, nullptr);
    EXPECT_EQ(manager.selectedPreset, nullptr);
    // The favourites text keeps one line per entry; here only the archived preset remains, under
    // FACTORY.
    EXPECT_EQ(library.processor.savedFavourites, "FACTORY/PHASY\n");

    // Factory presets cannot be deleted, not even through a user file of the same name.
    writeFile(folders.userPresets().getChildFile("Vibrato.tnprs"), presetText(""));
    manager.retrieveUserPresets();
    // Finding with the Archived kind gives the factory preset, not the user file of the same name;
    // deleting it fails and the user file stays.
    EXPECT_FALSE(manager.deletePreset(library.find("VIBRATO", Preset::Kind::Archived)));
    EXPECT_TRUE(folders.userPresets().getChildFile("Vibrato.tnprs").existsAsFile());
    // A null preset is refused.
    EXPECT_FALSE(manager.deletePreset(nullptr));
}

TEST_F(PresetSaving, TheOlderLocationListsOnceAndGivesWayToANewSave)
{
    // Both holds Pitch 1 in the older location and 2 in the user folder, so which copy is listed
    // shows in its path.
    writeFile(folders.olderLocation().getChildFile("Both.tnprs"), presetText("<key>Pitch</key><real>1</real>"));
    writeFile(folders.userPresets().getChildFile("Both.tnprs"), presetText("<key>Pitch</key><real>2</real>"));
    writeFile(folders.olderLocation().getChildFile("Old Only.tnprs"), presetText("<key>Pitch</key><real>3</real>"));
    Library library;
    auto& manager = *library.manager;

    const auto names = library.names(manager.presets);
    EXPECT_EQ(std::count(names.begin(), names.end(), juce::String("BOTH")), 1);
    auto* both = library.find("BOTH", Preset::Kind::User);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->file, folders.userPresets().getChildFile("Both.tnprs")); // the newer location wins
    auto* oldOnly = library.find("OLD ONLY", Preset::Kind::User);
    ASSERT_NE(oldOnly, nullptr);
    // A preset found only in the older location still lists as a user preset.
    EXPECT_EQ(oldOnly->directoryNames, (std::vector<juce::String> { "ALL", "USER" }));

    // A preset only in the older location is not deleted.
    EXPECT_FALSE(manager.deletePreset(oldOnly));
    EXPECT_TRUE(folders.olderLocation().getChildFile("Old Only.tnprs").existsAsFile());

    // Saving under a listed name removes the older copy.
    ASSERT_TRUE(manager.savePresetAs("Old Only", {}));
    // Saving under that name writes to the user folder and removes the older copy.
    EXPECT_FALSE(folders.olderLocation().getChildFile("Old Only.tnprs").exists());
    EXPECT_TRUE(folders.userPresets().getChildFile("Old Only.tnprs").existsAsFile());
    ASSERT_TRUE(manager.savePresetAs("Both", {}));
    EXPECT_FALSE(folders.olderLocation().getChildFile("Both.tnprs").exists());
}

TEST_F(PresetSaving, RescanningKeepsTheCurrentUserPresetAndItsFavouriteMark)
{
    Library library;
    auto& manager = *library.manager;
    ASSERT_TRUE(manager.savePresetAs("Keeper", {}));
    ASSERT_TRUE(manager.setPreset("Keeper", true));
    library.find("KEEPER", Preset::Kind::User)->setFavorite(true);

    // Saving another preset rebuilds every user preset.
    ASSERT_TRUE(manager.savePresetAs("Other", {}));
    // The rebuild replaced the Preset objects; find returns the new one, and currentPreset must
    // point at it rather than at the one it replaced.
    auto* keeper = library.find("KEEPER", Preset::Kind::User);
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(manager.currentPreset, keeper);
    EXPECT_TRUE(keeper->isFavorite);
}

TEST_F(PresetSaving, WithoutAUserFolderNothingIsListedSavedOrDeleted)
{
    // A file where the folder should be: it cannot be created.
    writeFile(folders.documents().getChildFile("QUARVO"), "in the way");
    Library library;
    auto& manager = *library.manager;
    // The count is the same before and after the refused save, so no entry was added.
    EXPECT_EQ(manager.presets.size(), 23u);
    EXPECT_FALSE(manager.savePresetAs("Anything", {}));
    EXPECT_EQ(manager.presets.size(), 23u);
}
